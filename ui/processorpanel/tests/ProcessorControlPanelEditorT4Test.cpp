/*
 * Tests a processor panel editor through its public calls: which pages it makes, which one is
 * visible, and how tab clicks, page actions, resizing, zooming, the discovered device and teardown
 * affect them. Helpers reduce the editor's state to short texts such as "3/0" (page type 3,
 * channel 0), and listeners or recording controls turn the order of events into text that can be
 * compared whole. Unless a test passes its own data, the editor is built on the shared parameter
 * model, a singleton. The fixture registers the object constructors before a test body runs and
 * deletes the singletons after it, so no test inherits another's devices or data.
 */
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KDeviceLinkTable.h"
#include "proxies/KPembraDeviceProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"
#include "ui/processorpanel/tests/KT4PanelTestSupport.h"

#include <gtest/gtest.h>

#include <map>

// The T4 processor's editor: its pages, its tabs, the page actions that its pages send it, and
// the device it binds its pages to.
namespace
{
    using Editor = KProcessorControlPanelEditorT4;
    // Both 32-bit halves are non-zero and differ, so an editor that dropped or swapped one would
    // report another device ID.
    constexpr juce::uint64 t4EditorDevice = 0x000000AB01020304ull;

    // The default argument is evaluated at each call, so it picks up the model instance of the
    // running test. Passing nullptr explicitly is a different case: the editor then has no model
    // at all. A component cannot be copied, so the returned editor is built directly in the
    // caller's variable.
    Editor makeEditorFor (juce::uint64 device, KControlDSPData* data = KControlDSPData::KgetInstance())
    {
        // The constructor takes the low half first: 0x000000AB01020304 goes in as 0x01020304, then
        // 0xAB.
        return Editor (nullptr, (juce::uint32) (device & 0xffffffffu), (juce::uint32) (device >> 32), data);
    }

    /** Every page of the editor, fixed pages first, then input and output channel pages. */
    std::vector<KProcessorControlPanelT4*> allPages (const Editor& editor)
    {
        std::vector<KProcessorControlPanelT4*> pages;
        // A fixed page that was not made is left out, so the list is empty, not full of nulls, for
        // an editor without a parameter record.
        for (int i = 0; i < Editor::kNumFixedPages; ++i)
            if (auto* page = editor.KgetFixedPage ((Editor::KFixedPage) i))
                pages.push_back (page);
        for (auto* page : editor.KgetInputChannelPages())
            pages.push_back (page);
        for (auto* page : editor.KgetOutputChannelPages())
            pages.push_back (page);
        return pages;
    }

    /** The pages that are visible, as "type/channel". */
    juce::StringArray visiblePages (const Editor& editor)
    {
        juce::StringArray shown;
        // isVisible reads the page's own flag, not whether it is on screen, so this also works for
        // an editor that was never put on the desktop.
        for (auto* page : allPages (editor))
            if (page->isVisible())
                shown.add (juce::String (page->KgetPageType()) + "/" + juce::String ((int) page->KgetChannelIndex()));
        return shown;
    }

    /** Notes every page's visibility changes, in order, as "+type/channel" and "-type/channel". */
    class VisibilityJournal : public juce::ComponentListener
    {
    public:
        // The pages are collected once, here, and are not owned. The journal must therefore be
        // declared after the editor, so that it is destroyed first and can still unregister from
        // living pages.
        explicit VisibilityJournal (const Editor& editorToWatch) : pages (allPages (editorToWatch))
        {
            for (auto* page : pages)
                page->addComponentListener (this);
        }

        ~VisibilityJournal() override
        {
            for (auto* page : pages)
                page->removeComponentListener (this);
        }

        // JUCE calls this after the flag has changed, and not at all when setVisible repeats the
        // present state. An empty journal therefore means that no page really changed, and a "-"
        // directly before a "+" proves that hiding came first.
        void componentVisibilityChanged (juce::Component& component) override
        {
            auto& page = dynamic_cast<KProcessorControlPanelT4&> (component);
            events.add ((page.isVisible() ? "+" : "-") + juce::String (page.KgetPageType()) + "/"
                        + juce::String ((int) page.KgetChannelIndex()));
        }

        // Hands over the events and empties the journal, so that the next step is compared with
        // its own changes alone.
        juce::String Ktake()
        {
            const auto text = events.joinIntoString (" ");
            events.clear();
            return text;
        }

    private:
        std::vector<KProcessorControlPanelT4*> pages;
        juce::StringArray events;
    };

    // Clicks the middle of the tab through simulated user input, so the button's own toggle and
    // radio group handling takes part. A failed assertion in here leaves this helper but not the
    // calling test.
    void clickTab (Editor& editor, Editor::KTab tab)
    {
        auto* button = editor.KgetTab (tab);
        ASSERT_NE (nullptr, button);
        KTest::Kclick (*button, button->getLocalBounds().getCentre());
    }

    class ProcessorControlPanelEditorT4Test : public ::testing::Test
    {
    protected:
        ProcessorControlPanelEditorT4Test()
        {
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
        }

        ~ProcessorControlPanelEditorT4Test() override
        {
            // The destructor's body runs before the members are destroyed, so the singletons go
            // while the registered core classes and the recording proxies are still in place.
            KPhysicalDeviceManager::KdeleteInstance();
            KControlDSPData::KdeleteInstance();
            KDeviceLinkTable::KdeleteInstance();
        }

        // Order matters: the core objects are set up before the proxies and, members being
        // destroyed in reverse, outlive them.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies proxies;
    };
}

//==============================================================================
TEST_F (ProcessorControlPanelEditorT4Test, MakesEveryPageForTheProcessorAndShowsTheInputOverview)
{
    // The channel counts are asserted first because the page counts here, and the index limits in
    // the page action test, rest on a model of 4 inputs and 8 outputs.
    auto* data = KControlDSPData::KgetInstance();
    ASSERT_NE (nullptr, data->KgetConfiguration());
    ASSERT_EQ (4, data->KgetInNum());
    ASSERT_EQ (8, data->KgetOutNum());

    auto editor = makeEditorFor (t4EditorDevice);
    EXPECT_EQ (t4EditorDevice, editor.KgetDeviceID());

    // The expected page types in the order of KFixedPage. Position and type part ways after the
    // fifth entry: position 5 holds type 6 and position 6 holds type 14, as types 5 and 7 belong
    // to the channel pages.
    const int fixedTypes[] = { 0, 1, 2, 3, 4, 6, 14 };
    for (int i = 0; i < Editor::kNumFixedPages; ++i)
    {
        SCOPED_TRACE (i);
        auto* page = editor.KgetFixedPage ((Editor::KFixedPage) i);
        ASSERT_NE (nullptr, page);
        EXPECT_EQ (fixedTypes[i], page->KgetPageType());
        EXPECT_EQ (0, page->KgetChannelIndex());
    }
    // The page lists are held by reference because an OwnedArray cannot be copied.
    const struct
    {
        const juce::OwnedArray<KProcessorControlPanelT4>& pages;
        int count;
        int pageType;
    } channelLists[] = { { editor.KgetInputChannelPages(), 4, 5 }, { editor.KgetOutputChannelPages(), 8, 7 } };
    for (const auto& list : channelLists)
    {
        ASSERT_EQ (list.count, list.pages.size());
        for (int channel = 0; channel < list.count; ++channel)
        {
            EXPECT_EQ (list.pageType, list.pages[channel]->KgetPageType());
            EXPECT_EQ (channel, list.pages[channel]->KgetChannelIndex());
        }
    }

    const auto pages = allPages (editor);
    // Seven fixed pages, four input channels and eight output channels make 19.
    ASSERT_EQ (7u + 4u + 8u, pages.size());
    for (auto* page : pages)
    {
        EXPECT_EQ (&editor, page->getParentComponent());
        EXPECT_EQ (t4EditorDevice, page->KgetDeviceID()) << "every page binds to the editor's device";
        EXPECT_EQ (data, page->KgetControlData());
        // With exactly one listener an action is reported once, not several times.
        EXPECT_EQ (1, page->KgetNumActionListeners());
    }
    EXPECT_EQ (editor.KgetFixedPage (Editor::kInputOverviewPage), editor.KgetCurrentPage());
    EXPECT_EQ (juce::StringArray ("3/0"), visiblePages (editor));
}

// Checks the tabs' texts, geometry and button settings. The tabs touch without gaps: the first
// starts at 25 and is 100 wide, so the second starts at 125, and so on until the last ends at 497.
// The connected edges follow from that: the end tabs join on one side, the four between them on
// both.
TEST_F (ProcessorControlPanelEditorT4Test, TabsStandInOneRowAndOnlyInputsStartsOn)
{
    auto editor = makeEditorFor (t4EditorDevice);
    const struct
    {
        Editor::KTab tab;
        const char* text;
        juce::Rectangle<int> bounds;
        int edges;
    } cases[] = {
        { Editor::kInputSelectTab, "Input Select", { 25, 25, 100, 30 }, juce::Button::ConnectedOnRight },
        { Editor::kInputsTab, "Inputs", { 125, 25, 68, 30 }, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { Editor::kMixerTab, "Mixer", { 193, 25, 68, 30 }, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { Editor::kOutputsTab, "Outputs", { 261, 25, 68, 30 }, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { Editor::kOutputSelectTab, "Output Select", { 329, 25, 100, 30 }, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { Editor::kPresetTab, "Preset", { 429, 25, 68, 30 }, juce::Button::ConnectedOnLeft },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto* tab = editor.KgetTab (c.tab);
        ASSERT_NE (nullptr, tab);
        EXPECT_EQ (juce::String (c.text), tab->getName());
        EXPECT_EQ (juce::String (c.text), tab->getButtonText());
        EXPECT_EQ (c.bounds, tab->getBounds());
        EXPECT_EQ (c.edges, tab->getConnectedEdgeFlags());
        // A shared non-zero radio group under one parent makes JUCE switch the other tabs off when
        // one goes on. Together with the toggling click it also keeps a tab on when it is clicked
        // again.
        EXPECT_EQ (1, tab->getRadioGroupId());
        EXPECT_TRUE (tab->getClickingTogglesState());
        EXPECT_EQ (c.tab == Editor::kInputsTab, tab->getToggleState());
        EXPECT_EQ (static_cast<juce::LookAndFeel*> (editor.KgetLookAndFeel()), &tab->getLookAndFeel());
        EXPECT_TRUE (tab->isVisible());
        EXPECT_EQ (&editor, tab->getParentComponent());
    }
}

// A tab shows its page and hides the shown one first; the shown page's own tab changes nothing.
TEST_F (ProcessorControlPanelEditorT4Test, TabClicksHideTheShownPageBeforeShowingTheirOwn)
{
    auto editor = makeEditorFor (t4EditorDevice);
    // The size takes in the whole row of tabs, which ends at x 497 and y 55, so the simulated
    // clicks land inside the editor.
    editor.setSize (900, 700);
    KTest::KOnDesktop shown (editor);
    VisibilityJournal journal (editor);

    // The steps build on each other: the page hidden in a step is the one left by the step before,
    // so reordering them changes the expected events.
    const struct
    {
        Editor::KTab tab;
        const char* events;
        const char* visible;
    } steps[] = {
        { Editor::kMixerTab, "-3/0 +1/0", "1/0" },
        { Editor::kMixerTab, "", "1/0" }, // twice: nothing hidden, nothing shown
        { Editor::kInputSelectTab, "-1/0 +0/0", "0/0" },
        { Editor::kOutputsTab, "-0/0 +4/0", "4/0" },
        { Editor::kOutputSelectTab, "-4/0 +2/0", "2/0" },
        { Editor::kPresetTab, "-2/0 +14/0", "14/0" },
        { Editor::kInputsTab, "-14/0 +3/0", "3/0" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (editor.KgetTab (step.tab)->getButtonText());
        clickTab (editor, step.tab);
        EXPECT_EQ (juce::String (step.events), journal.Ktake());
        EXPECT_EQ (juce::StringArray (step.visible), visiblePages (editor));
        EXPECT_TRUE (editor.KgetTab (step.tab)->getToggleState());
    }
}

// Only the shown page keeps its meters subscribed: a switch unsubscribes the old page's
// before the new page's subscribe.
TEST_F (ProcessorControlPanelEditorT4Test, SwitchingPagesMovesTheSubscriptions)
{
    // Must stand before the editor: the factory makes recording controls only while this lives,
    // and those controls still write to its journal when the editor deletes them.
    KTest::KRecordingControls recording;
    auto editor = makeEditorFor (t4EditorDevice);
    auto* inputs = editor.KgetFixedPage (Editor::kInputOverviewPage);
    auto* outputs = editor.KgetFixedPage (Editor::kOutputOverviewPage);
    ASSERT_FALSE (inputs->KgetSubscriptions().isEmpty());
    ASSERT_FALSE (outputs->KgetSubscriptions().isEmpty());

    // The page's subscribing controls are the recording meters and LEDs.
    const auto nameOf = [] (KControlBaseComponent* control) {
        // The two recording templates share no recording base class, so each is tried in turn. Any
        // other control yields "?", which matches no recorded name and so fails the comparison.
        if (auto* meter = dynamic_cast<KTest::KRecordingControl<KControlMeterComponent>*> (control))
            return meter->KgetRecordingName();
        if (auto* led = dynamic_cast<KTest::KRecordingControl<KControlLedComponent>*> (control))
            return led->KgetRecordingName();
        return juce::String ("?");
    };
    const auto subscriptionEvents = [&] (KProcessorControlPanelT4& page, const char* state) {
        juce::StringArray expected;
        for (auto* control : page.KgetSubscriptions())
            expected.add (nameOf (control) + " subscribe " + state);
        return expected;
    };
    // The subscription switches of the two pages' subscribing controls, in order.
    juce::StringArray watched;
    // The prefix runs on past the name, so "c1 subscribe " matches neither an event of c10 nor a
    // property write of c1.
    for (auto* page : { inputs, outputs })
        for (auto* control : page->KgetSubscriptions())
            watched.add (nameOf (control) + " subscribe ");
    // Filters the journal down to the subscription switches of the two pages, dropping property
    // writes, references and other pages' controls. It then clears the journal, so each call
    // covers the time since the last one.
    const auto takeSwitches = [&] {
        juce::StringArray switches;
        for (const auto& e : recording.journal.events)
            for (const auto& prefix : watched)
                if (e.startsWith (prefix))
                    switches.add (e);
        recording.journal.events.clear();
        return switches;
    };

    // Made hidden, the input overview alone was then subscribed.
    EXPECT_EQ (subscriptionEvents (*inputs, "on"), takeSwitches());

    // The journal is not emptied again before the click is checked, so resizing the editor and
    // putting it on the desktop must not switch any subscription either.
    editor.setSize (900, 700);
    KTest::KOnDesktop shown (editor);
    clickTab (editor, Editor::kOutputsTab);
    auto expected = subscriptionEvents (*inputs, "off");
    expected.addArray (subscriptionEvents (*outputs, "on"));
    EXPECT_EQ (expected, takeSwitches());

    clickTab (editor, Editor::kOutputsTab);
    EXPECT_TRUE (takeSwitches().isEmpty()) << "the shown page's tab switches nothing";
}

// The pages' actions: 0 shows a channel page of a side, 1 the compressor page (also when it
// is shown, which is then hidden and shown again); anything out of range is ignored.
TEST_F (ProcessorControlPanelEditorT4Test, PageActionsShowChannelAndCompressorPages)
{
    // The actions are called directly on the editor, so no desktop window is needed. Channel
    // indices count from 0: output 7 is the last of 8, and index 8 changes nothing. For the
    // compressor action, side and index play no part, which is why side 5 and index 3 still lead
    // to page 6/0. Unlike a click on the shown page's tab, repeating that action does produce
    // events.
    auto editor = makeEditorFor (t4EditorDevice);
    VisibilityJournal journal (editor);
    const struct
    {
        juce::int32 action, side;
        int index;
        const char* events;
    } steps[] = {
        { 0, 0, 2, "-3/0 +5/2" },
        { 0, 1, 7, "-5/2 +7/7" },
        { 0, 1, 8, "" },  // the output count: no such page
        { 0, 0, 4, "" },  // the input count
        { 0, 2, 0, "" },  // no such side
        { 0, -1, 0, "" },
        { 2, 0, 0, "" },  // no such action
        { 7, 1, 0, "" },
        { 1, 5, 0, "-7/7 +6/0" },
        { 1, 0, 3, "-6/0 +6/0" }, // the compressor page again: hidden, then shown
        { 0, 1, 0, "-6/0 +7/0" },
        { 0, 0, 0, "-7/0 +5/0" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.action) + " " + juce::String (step.side) + " " + juce::String (step.index));
        editor.KprocessorPanelAction (step.action, step.side, (juce::uint8) step.index);
        EXPECT_EQ (juce::String (step.events), journal.Ktake());
        // Holds after ignored actions too: a rejected request must leave the old page visible, not
        // an empty editor.
        EXPECT_EQ (1, visiblePages (editor).size());
        EXPECT_TRUE (editor.KgetCurrentPage()->isVisible());
    }
}

// The pages start at y 65, ten below the tabs' lower edge at 55, and take the full width. Resizing
// lays out at once, so the bounds can be read without a window. Pages that are hidden are laid out
// as well.
TEST_F (ProcessorControlPanelEditorT4Test, PagesFillTheAreaBelowTheTabsAndZoomScalesTabsAndContents)
{
    auto editor = makeEditorFor (t4EditorDevice);
    editor.setSize (800, 600);
    for (auto* page : allPages (editor))
        EXPECT_EQ (juce::Rectangle<int> (0, 65, 800, 535), page->getBounds());

    // An editor of height 70 leaves a page just 5 high.
    editor.setSize (1024, 70);
    for (auto* page : allPages (editor))
        EXPECT_EQ (juce::Rectangle<int> (0, 65, 1024, 5), page->getBounds());

    // The zoom is absolute, not cumulative: after 0.5, setting 1.25 must give a scale of 1.25 and
    // not 0.625. The transform sits on the content component, so the page's own bounds still match
    // the editor.
    for (const float zoom : { 0.5f, 1.25f })
    {
        SCOPED_TRACE (zoom);
        editor.KsetZoomScale (zoom);
        const auto scale = juce::AffineTransform::scale (zoom);
        for (int tab = 0; tab < Editor::kNumTabs; ++tab)
            EXPECT_EQ (scale, editor.KgetTab ((Editor::KTab) tab)->getTransform());
        for (auto* page : allPages (editor))
        {
            EXPECT_EQ (scale, page->KgetContentComponent()->getTransform());
            EXPECT_TRUE (page->getTransform().isIdentity()) << "the page keeps its area";
        }
    }
}

// The T2 processor, known by the device model that its discovered proxy names, routes its
// inputs on the variant page; any other or unknown device on the plain one.
TEST_F (ProcessorControlPanelEditorT4Test, ADiscoveredT2GetsTheVariantInputRoutingPage)
{
    struct Case
    {
        const char* what;
        int definitionID; // 0: the device is not discovered
        juce::int32 pageType;
    };
    const Case cases[] = { { "T2", 702210, 15 }, { "T4", 701200, 0 }, { "not discovered", 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared before the proxy and outside the block that holds the editor, because the proxy
        // is given a pointer to it and must not outlive it.
        KPembraDeviceDefinition model;
        KPembraDeviceProxy* proxy = nullptr;
        if (c.definitionID != 0)
        {
            const auto element = juce::parseXML ("<DEFINITION ID=\"" + juce::String (c.definitionID)
                                                 + "\" NAME=\"" + c.what + "\" DESC=\"Processor\" MANUFACTURER=\"Kelvan\"/>");
            ASSERT_GT (model.KloadXML (element.get()), 0);
            // The proxy's record and the manager's entry both carry the ID that the editor is made
            // for, so the discovered device is the editor's own.
            auto record = std::make_unique<KPembraDeviceID>();
            record->KsetDeviceID (t4EditorDevice);
            proxy = new KPembraDeviceProxy (std::move (record));
            proxy->KsetDeviceDefinitionCache (&model);
            ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (t4EditorDevice, std::make_unique<KPembraDSPPhysicalDevice> (proxy)));
        }

        {
            // The inner block ends the editor's life before the device and its proxy are taken
            // away.
            auto editor = makeEditorFor (t4EditorDevice);
            EXPECT_EQ (c.pageType, editor.KgetFixedPage (Editor::kInputRoutingPage)->KgetPageType());
        }
        // The manager goes before the proxy, since its physical device was given that proxy as a
        // raw pointer. It also leaves the next case without a discovered device. In the last case
        // the proxy is null, and deleting null does nothing.
        KPhysicalDeviceManager::KdeleteInstance();
        delete proxy; // the discovered device does not own its proxy
    }
}

// Without the parameter record there is no page: the tabs stand, and neither they nor the
// actions find anything to show.
TEST_F (ProcessorControlPanelEditorT4Test, WithoutAParameterRecordNothingIsShownOrActedOn)
{
    // The text is not a control document, so the object exists but has no configuration. That is a
    // different state from having no data object, and both must give the same result.
    KControlDSPData broken ("no model in this text", "broken model");
    ASSERT_EQ (nullptr, broken.KgetConfiguration());

    // The cast gives both list entries one type, which the braced list needs.
    for (auto* data : { &broken, (KControlDSPData*) nullptr })
    {
        auto editor = makeEditorFor (t4EditorDevice, data);
        editor.setSize (800, 600);
        KTest::KOnDesktop shown (editor);
        EXPECT_TRUE (allPages (editor).empty());
        EXPECT_EQ (nullptr, editor.KgetCurrentPage());
        EXPECT_NE (nullptr, editor.KgetTab (Editor::kPresetTab));

        // Every tab is clicked, so also those that were not on at the start; none may lead to a
        // page that is missing.
        for (int tab = 0; tab < Editor::kNumTabs; ++tab)
            clickTab (editor, (Editor::KTab) tab);
        editor.KprocessorPanelAction (0, 0, 0);
        editor.KprocessorPanelAction (1, 0, 0);
        editor.KsetZoomScale (2.0f);
        EXPECT_EQ (nullptr, editor.KgetCurrentPage());
    }
}

// The object factory makes the editor on the shared model for device 0, as do the processor
// models whose editor it is.
TEST_F (ProcessorControlPanelEditorT4Test, TheFactoryMakesTheEditorForDeviceZero)
{
    // The first ID is the editor's own, the other two are processor models. All three must yield
    // the same editor class.
    for (const int objectID : { 220100, 701200, 702210 })
    {
        SCOPED_TRACE (objectID);
        // The caller owns what the factory returns; the cast pointer below merely looks at it.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, nullptr, nullptr));
        auto* editor = dynamic_cast<Editor*> (made.get());
        ASSERT_NE (nullptr, editor);
        EXPECT_EQ (0u, editor->KgetDeviceID());
        EXPECT_EQ (7u + 4u + 8u, allPages (*editor).size());
        EXPECT_EQ (KControlDSPData::KgetInstance(), editor->KgetCurrentPage()->KgetControlData());
    }
}

// The tabs go first, then the output and the input channel pages, then the fixed pages, each
// list from its end.
TEST_F (ProcessorControlPanelEditorT4Test, TeardownTakesTabsThenChannelPagesThenFixedPages)
{
    // By the time a component says it is being deleted, its own class has gone: each is
    // known by the label it was given.
    struct DeletionJournal : public juce::ComponentListener
    {
        // The label is stored before listening starts, so it can be looked up when the component
        // goes.
        void watch (juce::Component& component, const juce::String& label)
        {
            labels[&component] = label;
            component.addComponentListener (this);
        }
        void componentBeingDeleted (juce::Component& component) override { order.add (labels[&component]); }
        std::map<juce::Component*, juce::String> labels;
        juce::StringArray order;
    } journal;

    {
        // The journal stands outside this block and so outlives the editor. That is why its
        // listeners are never removed: the components they watch are gone first.
        auto editor = makeEditorFor (t4EditorDevice);
        for (auto* page : allPages (editor))
            journal.watch (*page, juce::String (page->KgetPageType()) + "/" + juce::String ((int) page->KgetChannelIndex()));
        for (int tab = 0; tab < Editor::kNumTabs; ++tab)
            journal.watch (*editor.KgetTab ((Editor::KTab) tab), editor.KgetTab ((Editor::KTab) tab)->getName());
    }

    // 25 entries: 6 tabs, 8 output pages, 4 input pages and 7 fixed pages. The whole order is
    // compared, so a page deleted early, late or not at all shows up.
    const juce::StringArray expected { "Preset", "Output Select", "Outputs", "Mixer", "Inputs", "Input Select",
                                       "7/7", "7/6", "7/5", "7/4", "7/3", "7/2", "7/1", "7/0",
                                       "5/3", "5/2", "5/1", "5/0",
                                       "14/0", "6/0", "4/0", "3/0", "2/0", "1/0", "0/0" };
    EXPECT_EQ (expected, journal.order);
}

// One picture per tab of the real processor model, for a person to look at.
TEST_F (ProcessorControlPanelEditorT4Test, EachTabsPageIsDrawn)
{
    // The check is just that a file was written. A wrong drawing does not fail this test; it has
    // to be seen.
    auto editor = makeEditorFor (t4EditorDevice);
    editor.setSize (1200, 800);
    KTest::KOnDesktop shown (editor);
    const struct
    {
        // The name becomes the end of the file name, as in "t4-editor-mixer", so it must differ
        // from tab to tab or one picture would replace another.
        Editor::KTab tab;
        const char* name;
    } tabs[] = { { Editor::kInputSelectTab, "input-select" }, { Editor::kInputsTab, "inputs" }, { Editor::kMixerTab, "mixer" },
                 { Editor::kOutputsTab, "outputs" }, { Editor::kOutputSelectTab, "output-select" }, { Editor::kPresetTab, "preset" } };
    for (const auto& t : tabs)
    {
        SCOPED_TRACE (t.name);
        clickTab (editor, t.tab);
        EXPECT_TRUE (KTest::KwriteSnapshot (editor, juce::String ("t4-editor-") + t.name).existsAsFile());
    }
}
