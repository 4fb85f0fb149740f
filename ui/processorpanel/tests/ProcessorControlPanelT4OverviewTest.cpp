/*
 * Builds the two overview pages of the T4 panel from fixture data and compares what they hold with
 * written-out expectations. overviewPage turns a page type, 3 for the inputs and 4 for the
 * outputs, into a live panel, and the tests then read its items, views, button lists and
 * subscriptions, mostly as lines of a text dump. The link toggles depend on a second source, the
 * shared KDeviceLinkTable, which has to be filled before a page is made, because the tests read
 * the toggle states straight after construction. As that table outlives a single page, the test
 * class deletes it before and after each test. The click tests put the page on the desktop, click
 * real buttons and look at the table or at a recording listener.
 */
#include "foundation/KDeviceLinkTable.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/tests/KT4PanelTestSupport.h"

#include <gtest/gtest.h>

// The overview pages of the T4 processor: one column per input or output channel, bound to
// its channel's parameters, and link toggles that show the device-link table.
namespace
{
    // Both 32-bit halves are non-zero and differ, so swapped or lost halves would show:
    // overviewPage passes 0x000D0E0F as the low word and 0x34 as the high word, and the dumps
    // print the joined id as 34000d0e0f.
    constexpr juce::uint64 overviewDevice = 0x00000034000D0E0Full;
    // Also the stride through the item list: the item at position p of channel c has index 7 * c +
    // p, so the meter of channel 7 is item 52. A new control in the column shifts the positions
    // used in the tests below.
    constexpr int overviewItemsPerColumn = 7; // frame, name, slider, meter, mute, delay, caption

    /** Everything both overviews bind: the meters are block 1, the input mutes block 1. */
    KTest::KT4DataFixture overviewFixture()
    {
        // The fixture is returned unbuilt, so that a test can still take blocks out of it before
        // calling Kbuild.
        KTest::KT4DataFixture fixture;
        for (int side = 0; side < 2; ++side)
            fixture.Kwith ({ side, K_BLOCK_METER, 1, { 5 }, 1 });
        fixture.Kwith ({ 0, K_BLOCK_MUTE, 1, { 0 } });
        return fixture;
    }

    // The page gets a plain pointer to the data. The tests declare the data before the page, so
    // the page is destroyed first.
    std::unique_ptr<KProcessorControlPanelT4> overviewPage (KControlDSPData* data, int pageType,
                                                            juce::uint64 device = overviewDevice)
    {
        return std::make_unique<KProcessorControlPanelT4> (data, pageType, (juce::uint32) (device & 0xffffffffu),
                                                           (juce::uint32) (device >> 32), 0);
    }

    /** The dumped items of one class (its first word). */
    juce::StringArray overviewItemsOf (const juce::StringArray& dump, const juce::String& kind)
    {
        // The match includes a trailing space, so a kind must be made of whole words. It may have
        // more than one: "dial 112001" picks the sliders and leaves out the delay dials, which
        // begin with "dial 112000".
        juce::StringArray found;
        for (const auto& line : dump)
            if (line.startsWith (kind + " "))
                found.add (line);
        return found;
    }

    /** "1" when a channel's link toggle is on, "0" when off, four per channel. */
    juce::String overviewLinkStates (const KProcessorControlPanelT4& page, int channel)
    {
        // The position in the text is the group number counted from 0, so "0100" means group 1,
        // whose button reads "2". The index is not checked here: the channel has to exist on the
        // page, 0 to 3 for the inputs and 0 to 7 for the outputs.
        juce::String states;
        const auto& links = page.KgetButtonList (KProcessorControlPanelT4::kLinkButtons);
        for (int g = 0; g < 4; ++g)
            states << (links[4 * channel + g]->getToggleState() ? "1" : "0");
        return states;
    }

    // Gives each test core objects, recording proxies, registered view constructors and an empty
    // link table. The members are made before the constructor body runs and are destroyed after
    // the destructor body, so the table is deleted while they still exist.
    class ProcessorControlPanelT4OverviewTest : public ::testing::Test
    {
    protected:
        ProcessorControlPanelT4OverviewTest()
        {
            // The table is a shared instance. A link left in it by an earlier test would light
            // toggles that the tests here expect to be off.
            KDeviceLinkTable::KdeleteInstance();
            // The pages make their views through registered constructors, so the registrations
            // come before the first page.
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
        }

        ~ProcessorControlPanelT4OverviewTest() override { KDeviceLinkTable::KdeleteInstance(); }

        // Declaration order matters: the core objects are made before the proxies and destroyed
        // after them.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies proxies;
    };
}

//==============================================================================
TEST_F (ProcessorControlPanelT4OverviewTest, AColumnIsMadeInOrderAndBoundToItsChannel)
{
    // One channel is compared in full for each page type. Neither channel is 0, so a column that
    // ignored its channel would differ in position, name and binding.
    struct Case
    {
        int pageType;
        int channel;
        juce::StringArray column; // the column's items as the dump shows them
    };
    // A column starts at x = 30 + 100 * channel, which gives 130 for channel 1 and 730 for channel
    // 7. The numbers after "reference" repeat the bound side, block, index, code, channel and
    // band, except for the meter, whose reference is all zeros. The mute is bound to block index 1
    // on the inputs but to index 0 on the outputs.
    const Case cases[] = {
        { 3, 1,
          { "object 112102 @130,50,90,540 colours black/OliveDrab/white",
            "label 112100 @130,50,90,30 colours TransparentBlack/TransparentBlack/White text \"Ch B\"",
            "dial 112001 @130,80,60,230 colours TransparentBlack/TransparentBlack/White style 2 ids 1 bound 34000d0e0f side 0 block 0 index 0 code 0 channel 1 band 0 reference 34000d0e0f 0 0 0 0 1 0",
            "meter 112007 @180,130,40,180 colours TransparentBlack/TransparentBlack/White ids 1 bound 34000d0e0f code 5 channel 1 band 0 reference 0 0 0 0 0 0 0",
            "button 112005 @140,320,70,30 colours Red/OliveDrab/white style 10 off Grey texts \"Mute\"/\"Mute\" ids 1 bound 34000d0e0f side 0 block 1 index 1 code 0 channel 1 band 0 reference 34000d0e0f 0 1 1 0 1 0",
            "dial 112000 @140,360,70,90 colours TransparentBlack/Grey/White style 1 ids 1 bound 34000d0e0f side 0 block 3 index 0 code 0 channel 1 band 0 reference 34000d0e0f 0 3 0 0 1 0",
            "label 112100 @140,540,70,20 colours TransparentBlack/TransparentBlack/White text \"Link\"" } },
        { 4, 7,
          { "object 112102 @730,50,90,500 colours black/OliveDrab/white",
            "label 112100 @730,50,90,30 colours TransparentBlack/TransparentBlack/White text \"Ch 8\"",
            "dial 112001 @730,80,60,230 colours TransparentBlack/TransparentBlack/White style 2 ids 1 bound 34000d0e0f side 1 block 0 index 0 code 0 channel 7 band 0 reference 34000d0e0f 1 0 0 0 7 0",
            "meter 112007 @780,130,40,180 colours TransparentBlack/TransparentBlack/White ids 1 bound 34000d0e0f code 5 channel 7 band 0 reference 0 0 0 0 0 0 0",
            "button 112005 @740,320,70,30 colours Red/OliveDrab/white style 10 off Grey texts \"Mute\"/\"Mute\" ids 1 bound 34000d0e0f side 1 block 1 index 0 code 0 channel 7 band 0 reference 34000d0e0f 1 1 0 0 7 0",
            "dial 112000 @740,360,70,90 colours TransparentBlack/Grey/White style 1 ids 1 bound 34000d0e0f side 1 block 3 index 0 code 0 channel 7 band 0 reference 34000d0e0f 1 3 0 0 7 0",
            "label 112100 @740,500,70,20 colours TransparentBlack/TransparentBlack/White text \"Link\"" } },
    };
    const auto data = overviewFixture().Kbuild();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pageType);
        const auto page = overviewPage (data.get(), c.pageType);
        // Four input columns make 28 items and eight output columns make 56.
        const int columns = c.pageType == 3 ? 4 : 8;
        // These two checks stop the test on failure, because the code below indexes the dump and
        // the item list by column.
        ASSERT_EQ (columns * overviewItemsPerColumn, page->KgetItems().size());
        ASSERT_EQ (columns * overviewItemsPerColumn, page->KgetViews().size()) << "every item is live";

        const auto dump = KTest::KdumpT4Page (*page);
        juce::StringArray column;
        for (int i = 0; i < overviewItemsPerColumn; ++i)
            column.add (dump[c.channel * overviewItemsPerColumn + i]);
        EXPECT_EQ (c.column, column) << column.joinIntoString ("\n");

        // The meters alone follow the page, one per column in column order.
        ASSERT_EQ (columns, page->KgetSubscriptions().size());
        // Position 3 in a column is the meter, so the subscription of a channel must be the very
        // object standing in that column, not just a meter of the same kind.
        EXPECT_EQ (page->KgetItems()[c.channel * overviewItemsPerColumn + 3], page->KgetSubscriptions()[c.channel]);
    }
}

// The filter and compressor buttons are not among the seven items of a column, so they are checked
// through the page's button lists.
TEST_F (ProcessorControlPanelT4OverviewTest, ThePageButtonsStandUnderEachColumn)
{
    const auto data = overviewFixture().Kbuild();
    const auto inputs = overviewPage (data.get(), 3);
    const auto outputs = overviewPage (data.get(), 4);

    const auto& filters = inputs->KgetButtonList (KProcessorControlPanelT4::kFilterButtons);
    const auto& compressors = inputs->KgetButtonList (KProcessorControlPanelT4::kCompressorButtons);
    ASSERT_EQ (4, filters.size());
    ASSERT_EQ (4, compressors.size());
    // Index 2 is the third column: x = 40 + 100 * 2 = 240. The compressor button stands 40 below
    // the filter button.
    EXPECT_EQ (juce::Rectangle<int> (240, 460, 70, 30), filters[2]->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (240, 500, 70, 30), compressors[2]->getBounds());
    for (auto* button : { filters[0], compressors[0] })
    {
        // Colours are read back through findColour, which gives the colour the button would really
        // use, and the parent check shows that the button scrolls and moves with the content.
        EXPECT_EQ (juce::Colour (0xFF1E90FF), button->findColour (juce::TextButton::buttonColourId));
        EXPECT_EQ (juce::Colours::white, button->findColour (juce::TextButton::textColourOffId));
        EXPECT_EQ (inputs->KgetContentComponent(), button->getParentComponent());
    }
    EXPECT_EQ ("Compressor", compressors[0]->getButtonText());
    EXPECT_EQ (8, outputs->KgetButtonList (KProcessorControlPanelT4::kFilterButtons).size());
    EXPECT_TRUE (outputs->KgetButtonList (KProcessorControlPanelT4::kCompressorButtons).isEmpty())
        << "the outputs have no compressor of their own";

    // Each column adds 100 to a width of 50, giving 450 for four columns and 850 for eight. The
    // output page is 40 lower than the input page, the same distance as between the filter row and
    // the compressor row that it lacks.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 450, 610), inputs->KgetContentComponent()->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 850, 570), outputs->KgetContentComponent()->getBounds());
}

// The flat order of the link list, four toggles per channel, is what overviewLinkStates and the
// click tests index by, so a change in this order breaks them too.
TEST_F (ProcessorControlPanelT4OverviewTest, LinkTogglesFormOneRadioGroupPerChannelInChannelAndGroupOrder)
{
    // The pages differ in the number of channels, in the height at which the toggles stand and in
    // the colour of a toggle that is on.
    struct Case
    {
        int pageType;
        int channels;
        int top;
        juce::Colour on;
    };
    const auto data = overviewFixture().Kbuild();
    for (const auto& c : { Case { 3, 4, 560, juce::Colour (0xFF32CD32) }, Case { 4, 8, 520, juce::Colour (0xFFFFA07A) } })
    {
        SCOPED_TRACE (c.pageType);
        const auto page = overviewPage (data.get(), c.pageType);
        const auto& links = page->KgetButtonList (KProcessorControlPanelT4::kLinkButtons);
        ASSERT_EQ (4 * c.channels, links.size());
        for (int k = 0; k < links.size(); ++k)
        {
            // For k = 23 this gives channel 5 and group 3: the button reads "4", stands at x = 500
            // + 35 + 60 = 595 and belongs to radio group 6.
            const int channel = k / 4, group = k % 4;
            auto* link = links[k];
            EXPECT_EQ (juce::String (group + 1), link->getButtonText()) << k;
            EXPECT_EQ (juce::Rectangle<int> (100 * channel + 35 + 20 * group, c.top, 20, 20), link->getBounds()) << k;
            // The ids start at 1 because JUCE takes the radio group id 0 as "in no group".
            EXPECT_EQ (channel + 1, link->getRadioGroupId()) << k;
            // JUCE keeps a radio button on when it is clicked again while it toggles itself. With
            // that switched off, a second click can take the channel out of its group, as the
            // click test below expects.
            EXPECT_FALSE (link->getClickingTogglesState()) << k;
            // The table is empty in this test, so no channel has a group to show.
            EXPECT_FALSE (link->getToggleState()) << k;
            EXPECT_EQ (juce::Colour (0xFF778899), link->findColour (juce::TextButton::buttonColourId)) << k;
            EXPECT_EQ (c.on, link->findColour (juce::TextButton::buttonOnColourId)) << k;
        }
        // The first and the last column, as they are drawn.
        EXPECT_EQ (35, links[0]->getX());
        EXPECT_EQ (95, links[3]->getX());
        // The last toggle is group 3 of the last channel: x is 395 with four channels and 795 with
        // eight.
        EXPECT_EQ (100 * (c.channels - 1) + 95, links.getLast()->getX());
    }
}

// Making a page must read the table and leave it as it was. Each case fills a fresh table, makes a
// page and compares both the toggles and the table's content.
TEST_F (ProcessorControlPanelT4OverviewTest, LinkTogglesShowTheTableWithoutWritingIt)
{
    // One KsetLink call, with the values in the order of its parameters.
    struct Record
    {
        juce::uint64 device;
        int side;
        int group;
        int channel;
    };
    struct Case
    {
        const char* name;
        std::vector<Record> records;
        const char* states; // channels 2 and 3, four toggles each, on the page of that side
    };
    // Differs from the page's device by one in the low word, so a lookup that compared just the
    // high word would wrongly find it.
    const juce::uint64 other = overviewDevice + 1;
    for (int side = 0; side < 2; ++side)
    {
        // The list is built inside the loop because its records use the side under test. A group
        // without a toggle, such as -1, 4 or 200, lights nothing, and neither does a record of the
        // other side or of another device.
        const Case cases[] = {
            { "group 2", { { overviewDevice, side, 2, 2 } }, "0010 0000" },
            { "group 0", { { overviewDevice, side, 0, 2 } }, "1000 0000" },
            { "group 3", { { overviewDevice, side, 3, 2 } }, "0001 0000" },
            { "no group", { { overviewDevice, side, -1, 2 } }, "0000 0000" },
            { "no record", {}, "0000 0000" },
            { "group 4", { { overviewDevice, side, 4, 2 } }, "0000 0000" },
            { "group 200", { { overviewDevice, side, 200, 2 } }, "0000 0000" },
            { "the other side", { { overviewDevice, 1 - side, 1, 2 } }, "0000 0000" },
            { "another device", { { other, side, 1, 2 } }, "0000 0000" },
            { "two channels", { { overviewDevice, side, 1, 3 }, { overviewDevice, side, 1, 2 } }, "0100 0100" },
        };
        const auto data = overviewFixture().Kbuild();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " side " + juce::String (side));
            // Starts each case from an empty table. The pointer must be fetched again afterwards,
            // since the old instance is gone.
            KDeviceLinkTable::KdeleteInstance();
            auto* table = KDeviceLinkTable::KgetInstance();
            for (const auto& r : c.records)
                table->KsetLink (r.device, r.side, r.group, (juce::uint8) r.channel);
            // The written form is taken after the links are set and before the page exists, so a
            // difference later can come from the page alone.
            juce::MemoryOutputStream before;
            ASSERT_TRUE (table->KwriteDeviceLinks (before));
            // A lookup that added an entry for a channel it did not find would raise this count,
            // which matters most in the "no record" case.
            const int recordsBefore = table->KgetNumRecords();

            const auto page = overviewPage (data.get(), side == 0 ? 3 : 4);
            EXPECT_EQ (juce::String (c.states), overviewLinkStates (*page, 2) + " " + overviewLinkStates (*page, 3));
            // No case sets a link for channels 0 and 1, so their toggles must stay off.
            for (int channel : { 0, 1 })
                EXPECT_EQ (juce::String ("0000"), overviewLinkStates (*page, channel)) << channel;

            juce::MemoryOutputStream after;
            ASSERT_TRUE (table->KwriteDeviceLinks (after));
            EXPECT_EQ (recordsBefore, table->KgetNumRecords());
            EXPECT_EQ (before.toString(), after.toString());
            // The table keeps the group it was given, even one with no toggle: 200 is still 200
            // after the page was made.
            for (const auto& r : c.records)
                EXPECT_EQ (r.group, table->KfindLink (r.device, r.side, (juce::uint8) r.channel));
        }
    }
}

TEST_F (ProcessorControlPanelT4OverviewTest, ClickedLinkTogglesMoveTheirChannelBetweenGroups)
{
    // Set before the page is made, so that channel 5 of the output side starts in group 1, which
    // the "0100" below confirms.
    KDeviceLinkTable::KgetInstance()->KsetLink (overviewDevice, 1, 1, 5);
    const auto data = overviewFixture().Kbuild();
    const auto page = overviewPage (data.get(), 4);
    // Larger than the output content of 850 by 570, so the toggles of all columns lie inside the
    // page.
    page->setSize (900, 600);
    // Declared after the page and therefore destroyed before it, so it does not outlast the
    // component it refers to.
    KTest::KOnDesktop shown (*page);
    page->KsetPageVisible (true);

    // The argument is the flat index 4 * channel + group. The button is looked up at each click,
    // and the point is in the button's own coordinates.
    auto click = [&page] (int k) {
        auto* link = page->KgetButtonList (KProcessorControlPanelT4::kLinkButtons)[k];
        KTest::Kclick (*link, link->getLocalBounds().getCentre());
    };
    auto* table = KDeviceLinkTable::KgetInstance();
    ASSERT_EQ ("0100", overviewLinkStates (*page, 5));

    // Index 23 is group 3 of channel 5. The click must change both the toggles and the table,
    // moving the channel from group 1 to group 3.
    click (4 * 5 + 3);
    EXPECT_EQ ("0001", overviewLinkStates (*page, 5)) << "the radio group switches the old group off";
    EXPECT_EQ (3, table->KfindLink (overviewDevice, 1, 5));

    // Clicking the toggle that is already on takes the channel out of its group. The table then
    // answers -1, as it does for a channel without a link.
    click (4 * 5 + 3);
    EXPECT_EQ ("0000", overviewLinkStates (*page, 5));
    EXPECT_EQ (-1, table->KfindLink (overviewDevice, 1, 5));

    // Index 24 is group 0 of the next channel, right beside the last toggle of channel 5.
    click (4 * 6 + 0);
    EXPECT_EQ ("1000", overviewLinkStates (*page, 6));
    EXPECT_EQ ("0000", overviewLinkStates (*page, 5)) << "each channel has its own radio group";
    EXPECT_EQ (0, table->KfindLink (overviewDevice, 1, 6));
    // The link is stored for side 1 alone; the input channel of the same number stays without one.
    EXPECT_EQ (-1, table->KfindLink (overviewDevice, 0, 6));
}

TEST_F (ProcessorControlPanelT4OverviewTest, ClickedPageButtonsAskForTheirColumnsPages)
{
    // Keeps each action as the text "action side index", so that a case can compare everything
    // heard with one string.
    struct Recorder : KProcessorPanelActionListener
    {
        void KprocessorPanelAction (juce::int32 action, juce::int32 side, juce::uint8 index) override
        {
            heard.add (juce::String (action) + " " + juce::String (side) + " " + juce::String ((int) index));
        }
        juce::StringArray heard;
    };
    struct Case
    {
        int pageType;
        KProcessorControlPanelT4::KButtonList list;
        const char* expected;
    };
    // Filters ask with action 0 and compressors with action 1. The second number is the side of
    // the page, the third the column that was clicked.
    const Case cases[] = {
        { 3, KProcessorControlPanelT4::kFilterButtons, "0 0 2" },
        { 3, KProcessorControlPanelT4::kCompressorButtons, "1 0 2" },
        { 4, KProcessorControlPanelT4::kFilterButtons, "0 1 2" },
    };
    const auto data = overviewFixture().Kbuild();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pageType) + " " + juce::String ((int) c.list));
        const auto page = overviewPage (data.get(), c.pageType);
        // Covers the content of both pages, 450 by 610 and 850 by 570, so the clicked button is
        // within the page.
        page->setSize (900, 650);
        Recorder recorder;
        page->KaddActionListener (&recorder);
        KTest::KOnDesktop shown (*page);
        page->KsetPageVisible (true);

        // The third column is used so that the index heard must be 2; a page that left the index
        // at 0 would fail.
        auto* button = page->KgetButtonList (c.list)[2];
        KTest::Kclick (*button, button->getLocalBounds().getCentre());
        // The whole list is compared, so a second action from the same click would fail as well.
        EXPECT_EQ (juce::StringArray ({ c.expected }), recorder.heard);
    }
}

// Uses a page made from complete data as the model: the page with a gap must equal it line by line
// once the dropped controls are taken out, so the remaining controls may not move or change their
// binding.
TEST_F (ProcessorControlPanelT4OverviewTest, AMissingBlockOrEntryDropsOnlyThatControl)
{
    struct Case
    {
        const char* name;
        int pageType;
        std::function<void (KTest::KT4DataFixture&)> lack;
        int dropped;          // the position of the dropped control in its column
        std::vector<int> in;  // the columns that lose it
    };
    // KendingBefore leaves the entries below the given number: with 3 output gains, columns 0 to 2
    // keep their slider and 3 to 7 lose it. Kwithout takes a whole block away, so all columns of
    // the page lose the control.
    const Case cases[] = {
        { "three output gains", 4, [] (KTest::KT4DataFixture& f) { f.KendingBefore (1, K_BLOCK_GAIN, 0, 3); }, 2, { 3, 4, 5, 6, 7 } },
        { "no input mute of index 1", 3, [] (KTest::KT4DataFixture& f) { f.Kwithout (0, K_BLOCK_MUTE, 1); }, 4, { 0, 1, 2, 3 } },
        { "no output meter of index 1", 4, [] (KTest::KT4DataFixture& f) { f.Kwithout (1, K_BLOCK_METER, 1); }, 3, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "one input delay", 3, [] (KTest::KT4DataFixture& f) { f.KendingBefore (0, K_BLOCK_DELAY, 0, 1); }, 5, { 1, 2, 3 } },
    };
    const auto complete = overviewFixture().Kbuild();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new fixture for each case, so that the gaps of earlier cases do not add up.
        auto fixture = overviewFixture();
        c.lack (fixture);
        const auto lacking = fixture.Kbuild();
        const auto whole = overviewPage (complete.get(), c.pageType);
        const auto page = overviewPage (lacking.get(), c.pageType);

        // The whole page's dump without the dropped items and their views.
        auto expected = KTest::KdumpT4Page (*whole);
        // The number of item lines, which is also where the view lines start in the dump. Views
        // and items are equal in number on a complete page, so the same positions hold in both
        // halves.
        const int items = whole->KgetItems().size();
        // Lines are removed from the highest index down, because each removal shifts the lines
        // behind it. For the missing output gains the first to go is 56 + 7 * 7 + 2 = 107, then
        // 100, and the last is 3 * 7 + 2 = 23.
        for (int offset : { items, 0 }) // the views first: they come after the items
            for (auto column = c.in.rbegin(); column != c.in.rend(); ++column)
                expected.remove (offset + *column * overviewItemsPerColumn + c.dropped);
        const auto dump = KTest::KdumpT4Page (*page);
        EXPECT_EQ (expected, dump) << dump.joinIntoString ("\n");
        // The content is sized for the full set of columns, whatever is missing from them.
        EXPECT_EQ (whole->KgetContentComponent()->getBounds(), page->KgetContentComponent()->getBounds());
    }

    // The sliders of the three outputs that have a gain: "Ch 1" to "Ch 3".
    auto fixture = overviewFixture();
    // Names the surviving sliders by position, independent of the comparison above: they must
    // stand at x = 30, 130 and 230, not be packed or shifted.
    fixture.KendingBefore (1, K_BLOCK_GAIN, 0, 3);
    const auto threeGains = fixture.Kbuild();
    const auto page = overviewPage (threeGains.get(), 4);
    const auto sliders = overviewItemsOf (KTest::KdumpT4Page (*page), "dial 112001");
    ASSERT_EQ (3, sliders.size());
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE (sliders[c].contains ("@" + juce::String (100 * c + 30) + ",80,60,230")) << sliders[c];
}

// With null data the page must still be constructed without items, views, link toggles or page
// buttons.
TEST_F (ProcessorControlPanelT4OverviewTest, WithoutControlDataThePageStaysEmpty)
{
    for (int pageType : { 3, 4 })
    {
        SCOPED_TRACE (pageType);
        const auto page = overviewPage (nullptr, pageType);
        EXPECT_TRUE (KTest::KdumpT4Page (*page).isEmpty());
        EXPECT_EQ (0, page->KgetContentComponent()->getNumChildComponents());
        EXPECT_EQ (juce::Rectangle<int>(), page->KgetContentComponent()->getBounds()) << "the content keeps its size";
    }
}

TEST_F (ProcessorControlPanelT4OverviewTest, WritesSnapshotsOfBothOverviews)
{
    // One link for each side, so that each picture shows a lit toggle: button "2" of input channel
    // 3 and button "4" of output channel 7.
    KDeviceLinkTable::KgetInstance()->KsetLink (overviewDevice, 0, 1, 2);
    KDeviceLinkTable::KgetInstance()->KsetLink (overviewDevice, 1, 3, 6);
    const auto data = overviewFixture().Kbuild();
    for (int pageType : { 3, 4 })
    {
        const auto page = overviewPage (data.get(), pageType);
        const auto content = page->KgetContentComponent()->getBounds();
        // The page takes the size of its content, so the whole overview fits in the picture.
        page->setSize (content.getWidth(), content.getHeight());
        page->KsetPageVisible (true);
        // Checks that the file was written, not what it shows; the picture is for looking at.
        EXPECT_TRUE (KTest::KwriteSnapshot (*page, pageType == 3 ? "t4 input overview" : "t4 output overview").existsAsFile());
    }
}
