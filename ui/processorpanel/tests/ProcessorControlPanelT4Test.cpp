/*
 * Checks how a T4 editor page makes, binds, shows, switches and deletes what it holds. A recipe
 * names an object ID, a parameter address and bounds; the panel turns it into a model item,
 * usually with a view in the content component, and the tests read the result from text dumps,
 * from the getters or from a journal that the recording controls write. The journal names controls
 * c0, c1 and so on in the order they are made. Data, recorders and swapped constructors are
 * declared before the panel that uses them, so that they outlive it.
 */
#include "dsp/KDSPData.h"
#include "foundation/KDeviceLinkTable.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/tests/KT4PanelTestSupport.h"

#include <gtest/gtest.h>

// One page of the T4 processor's editor: the panel that every page builder fills, and the
// recipes by which the builders make labels, controls bound to the processor's parameters
// and buttons of their own.
namespace
{
    // High word 0x12, low word 0x00A0B0C1. Printed in hex this is the 1200a0b0c1 that the dumps
    // and the journal show, so the expected strings below change with it.
    constexpr juce::uint64 t4Device = 0x0000001200A0B0C1ull;
    // One of the page types that the first test below shows to have no items, so whatever a test
    // finds on such a panel came from its own recipe calls.
    constexpr int t4EmptyPage = 16;

    /** A page with no builder of its own, whose recipes the tests call as a builder would. */
    class T4RecipePanel : public KProcessorControlPanelT4
    {
    public:
        // The base class takes the device ID as two 32-bit words, the low one first. Swapping them
        // would still compile, but the panel would then answer to another device.
        T4RecipePanel (KControlDSPData* data, juce::uint8 channel, juce::uint64 device = t4Device, int pageType = t4EmptyPage)
            : KProcessorControlPanelT4 (data, pageType, (juce::uint32) (device & 0xffffffffu), (juce::uint32) (device >> 32), channel)
        {
        }

        using KProcessorControlPanelT4::KButtonRecipe;
        using KProcessorControlPanelT4::KControlRecipe;
        using KProcessorControlPanelT4::KParameterAddress;
        using KProcessorControlPanelT4::KPlainLabelRecipe;
        using KProcessorControlPanelT4::kaddFactoryControl;
        using KProcessorControlPanelT4::kaddListButton;
        using KProcessorControlPanelT4::kaddPlainLabel;
        using KProcessorControlPanelT4::kaddSingleButton;
        using KProcessorControlPanelT4::kfindDSPEntry;
        using KProcessorControlPanelT4::ksetContentSize;

        /** A control of the output side at the panel's channel. */
        KControlRecipe control (int objectID, int blockType, int code, juce::Rectangle<int> bounds) const
        {
            // Fields not set here, such as style, properties, followsPage and makeWithoutEntry,
            // keep the recipe's defaults until a test changes them.
            KControlRecipe recipe;
            recipe.objectID = objectID;
            // The order is side, block type, index, code, channel, band. For the gain dial of a
            // panel at channel 3 this gives side 1, the gain block, index 0, code 0, channel 3,
            // band 0, which is also the order the dumps print.
            recipe.address = { 1, blockType, 0, code, KgetChannelIndex(), 0 };
            recipe.bounds = bounds;
            return recipe;
        }
    };

    /** Records every action it is told, with a tag that shows the order of listeners. */
    class T4ActionRecorder : public KProcessorPanelActionListener
    {
    public:
        // The journal is held by reference and must outlive the recorder. Several recorders can
        // share one journal, which is how the order of calls between listeners becomes visible.
        T4ActionRecorder (juce::StringArray& journalToFill, juce::String tagToUse) : journal (journalToFill), tag (std::move (tagToUse)) {}

        void KprocessorPanelAction (juce::int32 action, juce::int32 side, juce::uint8 index) override
        {
            // An entry reads tag, action, side, index: "first 0 1 0" is action 0 on side 1 from
            // the button at position 0.
            journal.add (tag + " " + juce::String (action) + " " + juce::String (side) + " " + juce::String ((int) index));
        }

    private:
        juce::StringArray& journal;
        juce::String tag;
    };

    class ProcessorControlPanelT4Test : public ::testing::Test
    {
    protected:
        // Members are constructed before this body runs, so the core objects already exist when
        // the constructors are registered. A test that swaps a constructor does so later, in its
        // own body.
        ProcessorControlPanelT4Test()
        {
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
        }

        // The body of a destructor runs before the members are destroyed, so the link table goes
        // while the proxies and core objects are still there. Deleting it also keeps links from
        // leaking into the next test.
        ~ProcessorControlPanelT4Test() override { KDeviceLinkTable::KdeleteInstance(); }

        // Declared first so that it is built before the proxies and destroyed after them.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies proxies;
    };
}

//==============================================================================
TEST_F (ProcessorControlPanelT4Test, PagesWithoutItemsGiveAnEmptyContentAndTheScrollBarColours)
{
    const auto data = KTest::KT4DataFixture().Kbuild();
    // These types have no items to build; -1 stands for a number outside the range of pages and
    // must give an empty page too, not a failure.
    for (int pageType : { 16, -1, 8, 9, 10, 11, 12, 13 })
    {
        SCOPED_TRACE (pageType);
        // The same device as t4Device, given here directly as low and high word; the KgetDeviceID
        // check below proves that the panel joins them again in the right order.
        KProcessorControlPanelT4 panel (data.get(), pageType, 0xA0B0C1, 0x12, 3);
        ASSERT_NE (nullptr, panel.KgetContentComponent());
        EXPECT_EQ (panel.KgetContentComponent(), panel.getViewedComponent());
        EXPECT_EQ (0, panel.KgetContentComponent()->getNumChildComponents());
        EXPECT_TRUE (panel.KgetItems().isEmpty());
        EXPECT_TRUE (panel.KgetViews().isEmpty());
        EXPECT_EQ (t4Device, panel.KgetDeviceID());
        EXPECT_EQ (3, panel.KgetChannelIndex());
        EXPECT_FALSE (panel.isVisible()) << "a page stays hidden until its editor shows it";
        EXPECT_EQ (juce::Colour (0xFFC0C0C0), panel.findColour (juce::ScrollBar::thumbColourId));
        // The same grey as the thumb with alpha 0x1F, 31 of 255, so the track is about 12 percent
        // opaque.
        EXPECT_EQ (juce::Colour (0x1FC0C0C0), panel.findColour (juce::ScrollBar::trackColourId));
        EXPECT_EQ (juce::Colour (0xFF707070), panel.findColour (juce::ScrollBar::backgroundColourId));
    }
}

TEST_F (ProcessorControlPanelT4Test, ActionListenersAreKeptOnceAndNullIsIgnored)
{
    // Null data is enough here: listeners, labels and buttons do not look up a parameter.
    T4RecipePanel panel (nullptr, 0);
    juce::StringArray heard;
    T4ActionRecorder first (heard, "first");
    panel.KaddActionListener (&first);
    panel.KaddActionListener (&first);
    panel.KaddActionListener (nullptr);
    EXPECT_EQ (1, panel.KgetNumActionListeners());

    // buttonClicked finds the action from the list that holds the button and the index from its
    // position there, so the button has to be added through the recipe first.
    auto* button = panel.kaddListButton (KProcessorControlPanelT4::kChannelButtons, { "1", { 0, 0, 40, 20 } });
    panel.buttonClicked (button);
    EXPECT_EQ (juce::StringArray ({ "first 0 1 0" }), heard) << "one entry: one call";
}

TEST_F (ProcessorControlPanelT4Test, ClickedPageButtonsTellEveryListenerTheLastRegisteredFirst)
{
    struct Case
    {
        int pageType;
        KProcessorControlPanelT4::KButtonList list;
        const char* expected; // the action and side each listener hears, before the button's position
    };
    // The list decides the action, and the page type decides the side: a filter button means side
    // 0 on page 3 but side 1 on page 4, and the compressor list gives action 1 instead of 0.
    const Case cases[] = {
        { 3, KProcessorControlPanelT4::kFilterButtons, "0 0" },
        { 4, KProcessorControlPanelT4::kFilterButtons, "0 1" },
        { 3, KProcessorControlPanelT4::kCompressorButtons, "1 0" },
        { 5, KProcessorControlPanelT4::kChannelButtons, "0 0" },
        { 6, KProcessorControlPanelT4::kChannelButtons, "0 0" },
        { 7, KProcessorControlPanelT4::kChannelButtons, "0 1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pageType) + " list " + juce::String ((int) c.list));
        T4RecipePanel panel (nullptr, 5, t4Device, c.pageType);
        // Gives the panel and its content room for both buttons, the second of which ends at x =
        // 90, before a mouse click is aimed at it.
        panel.setSize (300, 100);
        panel.ksetContentSize (300, 100);
        juce::StringArray heard;
        T4ActionRecorder first (heard, "first"), second (heard, "second");
        panel.KaddActionListener (&first);
        panel.KaddActionListener (&second);
        // The page's own builder may have made buttons of the list already: the second one
        // added here comes after them.
        const auto expected = juce::String (c.expected) + " " + juce::String (panel.KgetButtonList (c.list).size() + 1);
        // If the builder left n buttons, A takes position n and B position n + 1. The expected
        // number was worked out before either was added, hence the + 1 above; with an empty list B
        // is at 1.
        panel.kaddListButton (c.list, { "A", { 0, 0, 40, 20 } });
        auto* clicked = panel.kaddListButton (c.list, { "B", { 50, 0, 40, 20 } });

        KTest::KOnDesktop shown (panel);
        panel.setVisible (true);
        KTest::Kclick (*clicked, clicked->getLocalBounds().getCentre());
        // Both recorders write into the same journal, so the joined text shows the order as well
        // as the content: for page 3 with an empty filter list it is "second 0 0 1|first 0 0 1".
        EXPECT_EQ ("second " + expected + "|first " + expected, heard.joinIntoString ("|"));
    }
}

TEST_F (ProcessorControlPanelT4Test, LinkTogglesPutTheirChannelIntoTheirGroupAndTakeItOut)
{
    struct Case
    {
        int pageType;
        int side;
    };
    // As with the filter buttons, page 3 works on side 0 and page 4 on side 1; a link must land in
    // the table under that side.
    for (const auto& c : { Case { 3, 0 }, Case { 4, 1 } })
    {
        SCOPED_TRACE (c.pageType);
        // Each round starts from a fresh table, so a link left by one page type cannot satisfy or
        // upset the checks of the next.
        KDeviceLinkTable::KdeleteInstance();
        T4RecipePanel panel (nullptr, 0, t4Device, c.pageType);
        juce::StringArray heard;
        T4ActionRecorder listener (heard, "l");
        panel.KaddActionListener (&listener);
        // Eight toggles cover two channels of four groups. Position k stands for channel k / 4 and
        // group k % 4, so 6 gives channel 1 and group index 2.
        juce::TextButton* toggles[8] = {};
        for (int k = 0; k < 8; ++k)
            toggles[k] = panel.kaddListButton (KProcessorControlPanelT4::kLinkButtons, { "", { k * 20, 0, 18, 18 } });

        // Position 6: the third group of channel 1.
        panel.buttonClicked (toggles[6]);
        // buttonClicked was called directly, with no mouse click on the button, so the changed
        // toggle state is the handler's own work.
        EXPECT_TRUE (toggles[6]->getToggleState());
        // KfindLink answers with the group index, or -1 for a channel in no group. The panel
        // itself is at channel 0, yet channel 1 is linked: the toggle's position counts, not the
        // panel's channel.
        EXPECT_EQ (2, KDeviceLinkTable::KgetInstance()->KfindLink (t4Device, c.side, 1));
        // The same channel number on the other side must stay unlinked.
        EXPECT_EQ (-1, KDeviceLinkTable::KgetInstance()->KfindLink (t4Device, 1 - c.side, 1));

        panel.buttonClicked (toggles[6]);
        EXPECT_FALSE (toggles[6]->getToggleState());
        EXPECT_EQ (-1, KDeviceLinkTable::KgetInstance()->KfindLink (t4Device, c.side, 1));
        EXPECT_TRUE (heard.isEmpty()) << "link toggles tell the editor nothing";
    }
}

TEST_F (ProcessorControlPanelT4Test, HidingAPageWithoutSubscriptionsOnlyHidesIt)
{
    // Destroyed after the panel, since locals go in reverse order. That matters because the
    // recording controls still write to its journal while the panel deletes them.
    KTest::KRecordingControls recording;
    const auto data = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel panel (data.get(), 0);
    ASSERT_NE (nullptr, panel.kaddFactoryControl<KControlDialComponent> (panel.control (112000, K_BLOCK_GAIN, 0, { 0, 0, 50, 50 })));
    panel.setVisible (true);
    // Drops what was recorded while the dial was made and the page shown, so that the check below
    // sees the hiding alone.
    recording.journal.events.clear();

    panel.KsetPageVisible (false);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (recording.journal.events.empty()) << "a control off the subscription list is not switched";
}

TEST_F (ProcessorControlPanelT4Test, SubscriptionsFollowThePageInListOrderBeforeItIsShown)
{
    KTest::KRecordingControls recording;
    const auto data = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel panel (data.get(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto recipe = panel.control (112003, K_BLOCK_METER, 5, { i * 30, 0, 20, 100 });
        // This flag puts the control on the subscription list, which KsetPageVisible walks;
        // without it the control is shown and hidden with the page but not switched.
        recipe.followsPage = true;
        ASSERT_NE (nullptr, panel.kaddFactoryControl<KControlMeterComponent> (recipe));
    }
    // The third control, c2, does not follow the page. An entry for it among the expected events
    // below would mean that the panel switches more than its list.
    ASSERT_NE (nullptr, panel.kaddFactoryControl<KControlDialComponent> (panel.control (112000, K_BLOCK_GAIN, 0, { 0, 0, 50, 50 })));
    ASSERT_EQ (2, panel.KgetSubscriptions().size());

    struct Switch
    {
        bool visible;
        const char* expected;
    };
    for (const auto& s : { Switch { true, "on" }, Switch { false, "off" } })
    {
        recording.journal.events.clear();
        panel.KsetPageVisible (s.visible);
        EXPECT_EQ (s.visible, panel.isVisible());
        // The whole journal is compared, so this proves the order c0 then c1, one switch for each
        // meter per call, and silence from the dial.
        EXPECT_EQ ((std::vector<juce::String> { juce::String ("c0 subscribe ") + s.expected, juce::String ("c1 subscribe ") + s.expected }),
                   recording.journal.events);
        for (auto* meter : panel.KgetSubscriptions())
            EXPECT_EQ (s.visible, meter->KisSubscribed()) << "the meters are live, bound to the recording proxies";
    }
}

TEST_F (ProcessorControlPanelT4Test, ALabelGivenDefaultColoursTakesTheItemsDefaultsAndGoesLive)
{
    T4RecipePanel panel (nullptr, 0);
    // DEFAULT is a keyword and not a colour name: it leaves the item's own black, darkslategrey
    // and white in place, as the getters below confirm.
    panel.KaddLabel ("Gain", { 10, 20, 60, 24 }, "DEFAULT", "DEFAULT", "DEFAULT");

    ASSERT_EQ (1, panel.KgetItems().size());
    auto* label = dynamic_cast<KDrawingLabelComponent*> (panel.KgetItems()[0]);
    ASSERT_NE (nullptr, label);
    EXPECT_EQ ("black", label->KgetComponentColour());
    EXPECT_EQ ("darkslategrey", label->KgetBorderColour());
    EXPECT_EQ ("white", label->KgetTextColour());
    EXPECT_EQ ("Gain", label->KgetLabelText());

    // A label is a pair: the model item in KgetItems holds the text and colours, and a matching
    // view in KgetViews draws it inside the content component.
    ASSERT_EQ (1, panel.KgetViews().size());
    auto* view = dynamic_cast<KGUIDrawingLabelComponent*> (panel.KgetViews()[0]);
    ASSERT_NE (nullptr, view);
    EXPECT_EQ (1, view->KgetDisplayMode());
    EXPECT_EQ (panel.KgetContentComponent(), view->getParentComponent());
    EXPECT_TRUE (view->isVisible());
    EXPECT_EQ (juce::Rectangle<int> (10, 20, 60, 24), view->getBounds());
    EXPECT_EQ ("Gain", view->KgetLabelWidget().getText());
}

TEST_F (ProcessorControlPanelT4Test, AFactoryControlIsBoundToOneParameterOfThePanelsDeviceAndChannel)
{
    struct Case
    {
        int objectID;
        int blockType;
        int code;
        const char* dumped; // the item's dump from its class to its identifier count
    };
    // The codes differ on purpose: 61 for the delay and 5 for the meter show that the code reaches
    // the binding and is not left at 0. The meter's dump has no style part although a style is set
    // for it below.
    const Case cases[] = {
        { 112000, K_BLOCK_GAIN, 0, "dial 112000 @30,40,50,60 colours DarkGrey/White/White style 9 ids 1" },
        { 112005, K_BLOCK_MUTE, 0, "button 112005 @30,40,50,60 colours Red/White/White style 10 off Grey" },
        { 112002, K_BLOCK_DELAY, 61, "dial 112002 @30,40,50,60 colours DarkGrey/White/White style 9 ids 1" },
        { 112003, K_BLOCK_METER, 5, "meter 112003 @30,40,50,60 colours DarkGrey/White/White ids 1" },
    };
    const auto data = KTest::KT4DataFixture().Kbuild();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        T4RecipePanel panel (data.get(), 3);
        auto recipe = panel.control (c.objectID, c.blockType, c.code, { 30, 40, 50, 60 });
        const bool button = c.objectID == 112005;
        recipe.style = button ? 10 : 9;
        // Properties 7, 8 and 9 come out as the three colours in the dump, for example
        // DarkGrey/White/White. Property 82 goes to the button alone and comes out as its off
        // colour.
        recipe.properties = { { 7, button ? "Red" : "DarkGrey" }, { 8, "White" }, { 9, "White" } };
        if (button)
            recipe.properties.push_back ({ 82, "Grey" });

        // The expected class is a template argument, fixed at compile time, so each kind of
        // control needs a call of its own. The call returns null if the factory makes an object of
        // another class.
        KControlBaseComponent* made = nullptr;
        if (c.objectID == 112005)
            made = panel.kaddFactoryControl<KControlButtonComponent> (recipe);
        else if (c.objectID == 112003)
            made = panel.kaddFactoryControl<KControlMeterComponent> (recipe);
        else
            made = panel.kaddFactoryControl<KControlDialComponent> (recipe);
        ASSERT_NE (nullptr, made);

        // The dump lists the items first and then the views, so one control gives two lines: its
        // model at 0 and its view at 1.
        const auto dump = KTest::KdumpT4Page (panel);
        ASSERT_EQ (2, dump.size()) << dump.joinIntoString ("\n");
        EXPECT_TRUE (dump[0].startsWith (c.dumped)) << dump[0];
        EXPECT_EQ (1, made->KgetNumParameterIDs());
        // The model's search never reports a meter's block; its address still shows.
        const juce::String block = c.objectID == 112003 ? "" : " side 1 block " + juce::String (c.blockType) + " index 0";
        // For the delay dial this asks for code 61 on channel 3, after the device and the block
        // part. The channel comes from the panel and the rest from the recipe.
        const juce::String binding = " bound 1200a0b0c1" + block + " code " + juce::String (c.code) + " channel 3 band 0";
        EXPECT_TRUE (dump[0].contains (binding)) << dump[0];
        const bool refers = c.objectID != 112003; // dials and buttons follow the link table
        // The reference repeats the bound address without field names and closes the line.
        // Comparing against refers also proves that the meter has no such ending.
        EXPECT_EQ (refers, dump[0].endsWith ("reference 1200a0b0c1 1 " + juce::String (c.blockType) + " 0 "
                                            + juce::String (c.code) + " 3 0"))
            << dump[0];
        EXPECT_EQ ("view 30 40 50 60 visible in content", dump[1]);
        auto* view = dynamic_cast<KGUIControlComponent*> (panel.KgetViews()[0]);
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (1, view->KgetDisplayMode());
    }
}

TEST_F (ProcessorControlPanelT4Test, ControlPropertiesAreSetInTheOrderThePageGives)
{
    KTest::KRecordingControls recording;
    const auto data = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel panel (data.get(), 1);
    auto recipe = panel.control (112005, K_BLOCK_MUTE, 0, { 0, 0, 40, 20 });
    // Deliberately out of numeric order: 82 comes before 7, so a panel that sorted the properties
    // would fail the check.
    recipe.properties = { { 82, "Grey" }, { 7, "Red" }, { 8, "White" }, { 79, "Mute" } };
    ASSERT_NE (nullptr, panel.kaddFactoryControl<KControlButtonComponent> (recipe));

    // The reference is set once, after the last property, so the control already has its colours
    // and text when it starts to follow the link table.
    EXPECT_EQ (juce::StringArray ({ "property 82=Grey", "property 7=Red", "property 8=White", "property 79=Mute",
                                    "reference 1200a0b0c1 0 1 1 0 0 1 0" }),
               recording.journal.KeventsOf ("c0"));
}

TEST_F (ProcessorControlPanelT4Test, AMissingBlockOrEntryDropsOnlyItsControl)
{
    struct Case
    {
        const char* name;
        // Takes something away from the fixture before the data is built, so each case differs
        // from the complete page in one respect.
        std::function<void (KTest::KT4DataFixture&)> lack;
    };
    // The first case has no mute block at all. In the second the block exists but its entries stop
    // before channel 3, the channel of the panel below, so the block is found and the entry is
    // not.
    const Case cases[] = {
        { "block missing", [] (KTest::KT4DataFixture& f) { f.Kwithout (1, K_BLOCK_MUTE, 0); } },
        { "entry missing", [] (KTest::KT4DataFixture& f) { f.KendingBefore (1, K_BLOCK_MUTE, 0, 3); } },
    };

    // A row of the page: a label, the mute button at its right edge, then the next row's gain dial.
    const auto build = [] (T4RecipePanel& panel) {
        panel.KaddLabel ("Mute", { 10, 10, 60, 20 }, "DarkGrey", "White", "White");
        const auto mute = panel.control (112005, K_BLOCK_MUTE, 0, { 70, 10, 40, 20 });
        panel.kaddFactoryControl<KControlButtonComponent> (mute);
        panel.kaddFactoryControl<KControlDialComponent> (panel.control (112000, K_BLOCK_GAIN, 0, { 10, 30, 100, 20 }));
    };

    const auto complete = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel whole (complete.get(), 3);
    build (whole);
    const auto wholeDump = KTest::KdumpT4Page (whole);
    // Three items and then three views: label 0, mute 1, dial 2, and their views at 3, 4 and 5.
    ASSERT_EQ (6, wholeDump.size()) << wholeDump.joinIntoString ("\n");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KT4DataFixture fixture;
        c.lack (fixture);
        const auto lacking = fixture.Kbuild();
        T4RecipePanel panel (lacking.get(), 3);
        build (panel);
        const auto dump = KTest::KdumpT4Page (panel);

        auto expected = wholeDump;
        // The higher index goes first. Removing 1 first would move the mute's view from 4 to 3,
        // and the second removal would then take the dial's view.
        expected.remove (4); // the mute's view
        expected.remove (1); // the mute
        // Equal dumps mean that the label and the dial keep their bounds, bindings and order, and
        // that the gap left by the mute is not closed up.
        EXPECT_EQ (expected, dump) << dump.joinIntoString ("\n");
    }
}

TEST_F (ProcessorControlPanelT4Test, AControlMadeWithoutItsEntryStaysUnboundAndSaysSo)
{
    // The gain entries end before channel 2 while the panel is at channel 5, so the lookup must
    // fail.
    const auto data = KTest::KT4DataFixture().KendingBefore (1, K_BLOCK_GAIN, 0, 2).Kbuild();
    T4RecipePanel panel (data.get(), 5);
    // Starts before the control is made, because the message is written during the making.
    KTest::KLogCapture log;
    auto recipe = panel.control (112000, K_BLOCK_GAIN, 0, { 0, 0, 50, 50 });
    // Without this flag the missing entry would drop the control, as in the test before; with it
    // the control is kept but gets no parameter.
    recipe.makeWithoutEntry = true;
    auto* dial = panel.kaddFactoryControl<KControlDialComponent> (recipe);
    ASSERT_NE (nullptr, dial);
    EXPECT_EQ (0, dial->KgetNumParameterIDs());
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::KupdateDSPParameterCache: Parameter ID not found"));
    EXPECT_EQ (1, panel.KgetViews().size()) << "an unbound control still shows";
}

TEST_F (ProcessorControlPanelT4Test, PanelsOfTwoChannelsBindDifferentEntries)
{
    const auto data = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel left (data.get(), 0), right (data.get(), 6);
    auto* a = left.kaddFactoryControl<KControlDialComponent> (left.control (112000, K_BLOCK_GAIN, 0, { 0, 0, 50, 50 }));
    auto* b = right.kaddFactoryControl<KControlDialComponent> (right.control (112000, K_BLOCK_GAIN, 0, { 0, 0, 50, 50 }));
    ASSERT_NE (nullptr, a);
    ASSERT_NE (nullptr, b);
    ASSERT_NE (nullptr, a->KgetFirstDSPParameterID());
    ASSERT_NE (nullptr, b->KgetFirstDSPParameterID());
    EXPECT_EQ (0, a->KgetFirstDSPParameterID()->KgetChannel());
    EXPECT_EQ (6, b->KgetFirstDSPParameterID()->KgetChannel());
    // Both dials have the same object ID, block and code, so the channel alone has to make their
    // keys differ.
    EXPECT_NE (a->KgetParameterKeySet(), b->KgetParameterKeySet());
    // The same address as for the right panel except for the fifth field, the channel: 0 here and
    // 6 there.
    EXPECT_EQ (left.kfindDSPEntry ({ 1, K_BLOCK_GAIN, 0, 0, 0, 0 })->KgetAddressChannel(), 0);
    EXPECT_EQ (right.kfindDSPEntry ({ 1, K_BLOCK_GAIN, 0, 0, 6, 0 })->KgetAddressChannel(), 6);
}

TEST_F (ProcessorControlPanelT4Test, AnObjectOfTheWrongClassIsDeletedAndNothingIsAdded)
{
    // Must come before the two swapped constructors, whose lambdas keep a reference to this
    // recorder and use its journal.
    KTest::KRecordingControls recording;
    // The factory answers the label's and the dial's IDs with a meter.
    KTest::KScopedConstructor labels ("KDrawingLabelComponent", [&recording] (void*) {
        return std::make_unique<KTest::KRecordingControl<KControlMeterComponent>> (recording.journal);
    });
    KTest::KScopedConstructor dials ("KControlDialComponent", [&recording] (void*) {
        return std::make_unique<KTest::KRecordingControl<KControlMeterComponent>> (recording.journal);
    });
    const auto data = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel panel (data.get(), 0);

    panel.KaddLabel ("Gain", { 0, 0, 50, 20 }, "DEFAULT", "DEFAULT", "DEFAULT");
    EXPECT_EQ (nullptr, panel.kaddFactoryControl<KControlDialComponent> (panel.control (112000, K_BLOCK_GAIN, 0, { 0, 20, 50, 50 })));

    // The panel is still alive at this point, so the deletions come from the failed calls
    // themselves and not from teardown. The journal holds nothing else: neither object was given a
    // property or a reference before it was turned down.
    EXPECT_EQ ((std::vector<juce::String> { "c0 deleted", "c1 deleted" }), recording.journal.events);
    EXPECT_TRUE (panel.KgetItems().isEmpty());
    EXPECT_TRUE (panel.KgetViews().isEmpty());
    EXPECT_EQ (0, panel.KgetContentComponent()->getNumChildComponents());
}

TEST_F (ProcessorControlPanelT4Test, TeardownDeletesTheViewsBeforeTheirModelsAndTheContentLast)
{
    KTest::KRecordingControls recording;
    const auto data = KTest::KT4DataFixture().Kbuild();
    // Held by pointer so that the test can choose the moment of deletion and look at the pieces
    // around it.
    auto panel = std::make_unique<T4RecipePanel> (data.get(), 1);
    panel->KaddLabel ("Out", { 0, 0, 40, 20 }, "DEFAULT", "DEFAULT", "DEFAULT");
    auto meter = panel->control (112003, K_BLOCK_METER, 5, { 0, 20, 20, 100 });
    meter.followsPage = true;
    ASSERT_NE (nullptr, panel->kaddFactoryControl<KControlMeterComponent> (meter));
    ASSERT_NE (nullptr, panel->kaddFactoryControl<KControlDialComponent> (panel->control (112000, K_BLOCK_GAIN, 0, { 40, 20, 50, 50 })));
    panel->kaddPlainLabel ({ "plain", { 0, 130, 80, 20 } });
    panel->kaddSingleButton (0, { "Save Preset", { 0, 160, 80, 20 } });
    panel->kaddListButton (KProcessorControlPanelT4::kChannelButtons, { "1", { 90, 160, 30, 20 } });
    panel->KsetPageVisible (true);

    // A SafePointer becomes null when its component is deleted, so these can be asked during and
    // after teardown without touching freed memory.
    std::vector<juce::Component::SafePointer<juce::Component>> views, buttons;
    for (auto* view : panel->KgetViews())
        views.emplace_back (view);
    buttons.emplace_back (panel->KgetSingleButton (0));
    buttons.emplace_back (panel->KgetButtonList (KProcessorControlPanelT4::kChannelButtons)[0]);
    juce::Component::SafePointer<juce::Component> content (panel->KgetContentComponent());
    // The label, the meter, the dial and the plain label. The plain label has a view but no model;
    // the two buttons are not counted as views.
    ASSERT_EQ (4u, views.size());

    juce::StringArray seen;
    // Runs whenever a recorded control is deleted and notes what is still alive at that moment. It
    // is set only now, when the views and buttons it counts have been collected.
    recording.journal.onDelete = [&] {
        int viewsLeft = 0, buttonsLeft = 0;
        for (auto& v : views)
            viewsLeft += v != nullptr ? 1 : 0;
        for (auto& b : buttons)
            buttonsLeft += b != nullptr ? 1 : 0;
        seen.add ("views " + juce::String (viewsLeft) + " buttons " + juce::String (buttonsLeft) + " content "
                  + (content != nullptr ? "up" : "gone"));
    };
    panel.reset();

    // One entry for the dial and one for the meter. All four views are gone before the first model
    // goes, since a view refers to its model, while both buttons and the content are still up.
    EXPECT_EQ (juce::StringArray ({ "views 0 buttons 2 content up", "views 0 buttons 2 content up" }), seen);
    // The dial also journals its reference; those entries are left out so that only switching and
    // deletion are compared. There is no "subscribe off" either: deleting a shown page does not
    // switch its meters off first.
    std::vector<juce::String> lifecycle;
    for (const auto& e : recording.journal.events)
        if (! e.contains (" reference "))
            lifecycle.push_back (e);
    EXPECT_EQ ((std::vector<juce::String> { "c0 subscribe on", "c1 deleted", "c0 deleted" }), lifecycle)
        << "models go from the last made to the first";
    for (auto& b : buttons)
        EXPECT_EQ (nullptr, b.getComponent());
    EXPECT_EQ (nullptr, content.getComponent());
}

TEST_F (ProcessorControlPanelT4Test, PlainLabelsAndButtonsTakeWhatThePageGives)
{
    T4RecipePanel panel (nullptr, 0);
    T4RecipePanel::KPlainLabelRecipe plain { "Input 1", { 5, 6, 70, 20 } };
    plain.fontHeight = 14.0f;
    plain.fontStyle = juce::Font::bold;
    plain.justification = juce::Justification::centredLeft;
    auto* label = panel.kaddPlainLabel (plain);
    ASSERT_NE (nullptr, label);
    EXPECT_EQ ("Input 1", label->getText());
    EXPECT_EQ (juce::Rectangle<int> (5, 6, 70, 20), label->getBounds());
    // The recipe sets neither colour, so this grey and the white text are the defaults of a plain
    // label.
    EXPECT_EQ (juce::Colour (0xFF8A8A8A), label->findColour (juce::Label::backgroundColourId));
    EXPECT_EQ (juce::Colours::white, label->findColour (juce::Label::textColourId));
    EXPECT_EQ (14.0f, label->getFont().getHeight());
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_EQ (juce::Justification::centredLeft, label->getJustificationType().getFlags());
    EXPECT_EQ (panel.KgetContentComponent(), label->getParentComponent());
    // Plain labels join the list of views, which is why they are deleted along with the controls'
    // views.
    EXPECT_EQ (label, panel.KgetViews().getLast());

    T4RecipePanel::KButtonRecipe toggle { "Link", { 0, 30, 40, 20 } };
    toggle.button = juce::Colours::cornflowerblue;
    toggle.buttonOn = juce::Colours::orange;
    toggle.radioGroup = 7;
    toggle.clickingTogglesState = true;
    auto* linked = panel.kaddListButton (KProcessorControlPanelT4::kFilterButtons, toggle);
    ASSERT_NE (nullptr, linked);
    EXPECT_EQ ("Link", linked->getName());
    EXPECT_EQ ("Link", linked->getButtonText());
    EXPECT_EQ (juce::Colours::cornflowerblue, linked->findColour (juce::TextButton::buttonColourId));
    EXPECT_EQ (juce::Colours::orange, linked->findColour (juce::TextButton::buttonOnColourId));
    EXPECT_EQ (juce::Colours::white, linked->findColour (juce::TextButton::textColourOffId));
    EXPECT_EQ (7, linked->getRadioGroupId());
    EXPECT_TRUE (linked->getClickingTogglesState());
    EXPECT_TRUE (linked->isVisible());

    // A slot that already holds a button gets the new one in its place.
    juce::Component::SafePointer<juce::TextButton> old (panel.kaddSingleButton (2, { "Import Preset", { 0, 60, 80, 20 } }));
    auto* replaced = panel.kaddSingleButton (2, { "Save Preset", { 0, 60, 80, 20 } });
    // The first button was deleted when the second took slot 2; leaving it alive would put two
    // buttons at the same place.
    EXPECT_EQ (nullptr, old.getComponent());
    EXPECT_EQ (replaced, panel.KgetSingleButton (2));
    EXPECT_EQ (juce::Colour (0xFF708090), replaced->findColour (juce::TextButton::buttonColourId)) << "slategrey unless the page says";
    // A slot outside the range gives null when adding, here 9, and when reading, here -1, so
    // callers must be ready for null.
    EXPECT_EQ (nullptr, panel.kaddSingleButton (9, { "out", {} }));
    EXPECT_EQ (nullptr, panel.KgetSingleButton (-1));
}

TEST_F (ProcessorControlPanelT4Test, ContentScaleTransformsTheContentOnly)
{
    T4RecipePanel panel (nullptr, 0);
    panel.setSize (400, 300);
    panel.ksetContentSize (903, 444);
    panel.KsetContentScale (0.5f);
    EXPECT_EQ (juce::AffineTransform::scale (0.5f), panel.KgetContentComponent()->getTransform());
    // In JUCE the bounds do not include a component's own transform: the content still reports 903
    // by 444 although it is drawn at half that size.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 903, 444), panel.KgetContentComponent()->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 400, 300), panel.getBounds());
    // The scale must not reach the panel, whose 400 by 300 stay the visible window onto the scaled
    // content.
    EXPECT_TRUE (panel.getTransform().isIdentity());
}

TEST_F (ProcessorControlPanelT4Test, WritesASnapshotOfAPageBuiltByTheRecipes)
{
    const auto data = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel panel (data.get(), 2);
    panel.setSize (420, 260);
    panel.kaddPlainLabel ({ "Output 3", { 10, 10, 190, 24 } });
    panel.KaddLabel ("Gain", { 10, 44, 60, 20 }, "DarkGrey", "White", "White");
    auto gain = panel.control (112001, K_BLOCK_GAIN, 0, { 70, 44, 40, 150 });
    gain.style = 9;
    gain.properties = { { 7, "DarkGrey" }, { 8, "White" }, { 9, "White" } };
    panel.kaddFactoryControl<KControlDialComponent> (gain);
    panel.KaddLabel ("Mute", { 120, 44, 60, 20 }, "DarkGrey", "White", "White");
    auto mute = panel.control (112005, K_BLOCK_MUTE, 0, { 180, 44, 50, 24 });
    mute.style = 10;
    mute.properties = { { 82, "Grey" }, { 7, "Red" }, { 8, "White" }, { 79, "Mute" }, { 78, "Muted" } };
    panel.kaddFactoryControl<KControlButtonComponent> (mute);
    auto meter = panel.control (112007, K_BLOCK_METER, 5, { 250, 44, 20, 150 });
    meter.followsPage = true;
    panel.kaddFactoryControl<KControlMeterComponent> (meter);
    // The buttons stand 45 apart, at x = 10, 55, 100 and 145. The one at index 2, the panel's own
    // channel, keeps the default colour and so stands out from the other three.
    for (int i = 0; i < 4; ++i)
    {
        T4RecipePanel::KButtonRecipe channel { juce::String (i + 1), { 10 + i * 45, 210, 40, 30 } };
        if (i != 2)
            channel.button = juce::Colours::cornflowerblue;
        panel.kaddListButton (KProcessorControlPanelT4::kChannelButtons, channel);
    }
    panel.ksetContentSize (420, 260);
    panel.KsetPageVisible (true);
    // Six children from the plain label, two labels, dial, mute button and meter, and four more
    // from the channel buttons.
    EXPECT_EQ (10, panel.KgetContentComponent()->getNumChildComponents());
    // Only the writing of the file is checked. The picture is not compared with another, so a
    // change in looks has to be judged by eye.
    EXPECT_TRUE (KTest::KwriteSnapshot (panel, "t4 recipe page").existsAsFile());
}

TEST_F (ProcessorControlPanelT4Test, AControlWithoutAViewStaysOnThePageAndFollowsIt)
{
    KTest::KRecordingControls recording;
    // Answers the request for a meter's view with null, while the meter's model is still made in
    // the usual way.
    KTest::KScopedConstructor noMeterViews ("KGUIControlMeterComponent", [] (void*) { return std::unique_ptr<KBaseObject>(); });
    const auto data = KTest::KT4DataFixture().Kbuild();
    T4RecipePanel panel (data.get(), 0);
    auto meter = panel.control (112008, K_BLOCK_METER, 5, { 0, 0, 100, 20 });
    meter.followsPage = true;
    auto* made = panel.kaddFactoryControl<KControlMeterComponent> (meter);

    // The model is returned and kept although it has no view, so a caller cannot conclude from a
    // non-null result that something is on screen.
    ASSERT_NE (nullptr, made);
    EXPECT_EQ (made, panel.KgetItems().getFirst());
    EXPECT_TRUE (panel.KgetViews().isEmpty());
    EXPECT_EQ (0, panel.KgetContentComponent()->getNumChildComponents());
    EXPECT_EQ (made, panel.KgetSubscriptions().getFirst());
    // Switching goes through the models on the subscription list, not through the views, so the
    // meter is still subscribed when the page is shown.
    panel.KsetPageVisible (true);
    EXPECT_EQ (juce::StringArray ({ "subscribe on" }), recording.journal.KeventsOf ("c0"));
}
