/*
 * Makes the T4 routing pages from mixer and meter blocks of known content and checks where each
 * heading, cross-point toggle and meter stands and what it is bound to. Page types 0 and 15 are
 * the input routing without and with a USB group, 1 is the mixer and 2 the output routing.
 * Headings are read from the page's views, while toggles and meters are read from its items, in
 * the order they were made. The expected positions all follow one grid: rows 41 apart, columns 61
 * apart and 19 more at each group boundary. One test clicks a toggle through its view and follows
 * the value to the recording proxies.
 */
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/tests/KT4PanelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// The routing pages of the T4 processor: numbered headings over a grid in which every cell
// that has a cross-point entry gets a toggle bound to that entry, and lines of meters.
namespace
{
    // Has different values in its two 32-bit halves, which routingPage passes low word first, so a
    // swapped or cut id fails the device checks.
    constexpr juce::uint64 routingDevice = 0x00000056000A0B0Cull;

    // The page works on the caller's data through a plain pointer, so the data must outlive the
    // returned page.
    std::unique_ptr<KProcessorControlPanelT4> routingPage (KControlDSPData* data, int pageType)
    {
        return std::make_unique<KProcessorControlPanelT4> (data, pageType, (juce::uint32) (routingDevice & 0xffffffffu),
                                                           (juce::uint32) (routingDevice >> 32), 0);
    }

    /** The headings of a page: its juce::Labels in making order. */
    std::vector<juce::Label*> routingHeadings (const KProcessorControlPanelT4& page)
    {
        // The headings are plain labels among the views, without an item behind them, so the item
        // list cannot be used here.
        std::vector<juce::Label*> labels;
        for (auto* view : page.KgetViews())
            if (auto* label = dynamic_cast<juce::Label*> (view))
                labels.push_back (label);
        return labels;
    }

    /** "first|...|last" of the numbers, for the number headings. */
    juce::String routingNumbers (int first, int last)
    {
        // With 1 and 4 this gives "1|2|3|4"; a last number below the first gives an empty text.
        juce::StringArray numbers;
        for (int n = first; n <= last; ++n)
            numbers.add (juce::String (n));
        return numbers.joinIntoString ("|");
    }

    /** The page's items of one class, in making order. */
    template <typename Item>
    std::vector<Item*> routingItemsOf (const KProcessorControlPanelT4& page)
    {
        // The cast also accepts classes derived from Item. The order of the page's list is kept,
        // which lets the tests index the result by row and column.
        std::vector<Item*> found;
        for (auto* item : page.KgetItems())
            if (auto* typed = dynamic_cast<Item*> (item))
                found.push_back (typed);
        return found;
    }

    // Takes the bounds of the model item, not of the view drawn for it, as "x,y,width,height".
    juce::String routingBoundsOf (const KSizableComponent& item)
    {
        return juce::String (item.KgetX()) + "," + juce::String (item.KgetY()) + "," + juce::String (item.KgetWidth()) + ","
               + juce::String (item.KgetHeight());
    }

    /** An empty page on which a test runs the input routing builder with a value of its own. */
    class RoutingBuilderPanel : public KProcessorControlPanelT4
    {
    public:
        // Page type 16 is none of the routing types, so the constructor leaves the grid to the
        // test, which calls the builder itself.
        explicit RoutingBuilderPanel (KControlDSPData* data)
            : KProcessorControlPanelT4 (data, 16, (juce::uint32) (routingDevice & 0xffffffffu), (juce::uint32) (routingDevice >> 32), 0)
        {
        }

        using KProcessorControlPanelT4::KbuildInputRoutingPage;
    };

    // Registers the view constructors after the core objects and proxies exist and before a test
    // makes its first page. The link table is not reset here, as these tests do not use it.
    class ProcessorControlPanelT4RoutingTest : public ::testing::Test
    {
    protected:
        ProcessorControlPanelT4RoutingTest()
        {
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
        }

        // Made first and destroyed last, so the proxies live within the lifetime of the core
        // objects.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies proxies;
    };
}

//==============================================================================
TEST_F (ProcessorControlPanelT4RoutingTest, HeadingsNameAndNumberTheGroupsOfEachPage)
{
    // All headings of a page are compared as one joined text, which fixes their number and their
    // making order along with their wording.
    struct Case
    {
        int pageType;
        juce::String texts; // row groups, row numbers, column groups, column numbers
    };
    const juce::String inputColumns = "Send To Input|Direct To Mixer|" + routingNumbers (1, 8);
    // Row numbers start again at 1 in each input group, while the eight input columns are numbered
    // straight through both groups. Type 15 keeps the 24 rows of type 0: the USB group takes over
    // two of the four AES rows. On type 2 the column numbers start again at the Dante group, on
    // type 1 they run on to 12.
    const Case cases[] = {
        { 0, "Analog Input|AES Input|Dante Input|" + routingNumbers (1, 4) + "|" + routingNumbers (1, 4) + "|"
                 + routingNumbers (1, 16) + "|" + inputColumns },
        { 15, "Analog Input|AES Input|USB Input|Dante Input|" + routingNumbers (1, 4) + "|1|2|1|2|" + routingNumbers (1, 16)
                  + "|" + inputColumns },
        { 1, "Input|Direct Channel|" + routingNumbers (1, 8) + "|Routing To Output Channel|Direct To Output Routing|"
                 + routingNumbers (1, 12) },
        { 2, "Output Channel|Direct Channel|" + routingNumbers (1, 12) + "|Routing To Physical Output|Dante Output|"
                 + routingNumbers (1, 8) + "|" + routingNumbers (1, 16) },
    };
    const auto data = KTest::KT4DataFixture().Kbuild();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pageType);
        const auto page = routingPage (data.get(), c.pageType);
        juce::StringArray texts;
        // The look is checked on each label, so a heading group made with other settings is found
        // too.
        for (auto* label : routingHeadings (*page))
        {
            texts.add (label->getText());
            EXPECT_EQ (juce::Colour (0xFF8A8A8A), label->findColour (juce::Label::backgroundColourId));
            EXPECT_EQ (juce::Colours::white, label->findColour (juce::Label::textColourId));
            EXPECT_EQ (16.0f, label->getFont().getHeight());
            EXPECT_EQ (juce::Justification::centred, label->getJustificationType().getFlags());
            EXPECT_EQ (page->KgetContentComponent(), label->getParentComponent());
        }
        EXPECT_EQ (c.texts, texts.joinIntoString ("|"));
    }
}

TEST_F (ProcessorControlPanelT4RoutingTest, HeadingsLieOnTheGridWithAGapBetweenGroups)
{
    // The heading index counts the row groups first, then the row numbers, the column groups and
    // the column numbers.
    struct Case
    {
        int pageType;
        int heading; // its position among the page's headings
        const char* text;
        juce::Rectangle<int> bounds;
    };
    // A row's top is 77 + 41 * row + 19 per group boundary above it: row 8 of type 0 is 77 + 328 +
    // 38 = 443, and of type 15, with one boundary more, 462. A column's left is 131 + 61 * column,
    // plus 19 past the boundary, so column 4 is at 394. A group heading spans its rows without the
    // last gap: four rows give 4 * 41 - 1 = 163.
    const Case cases[] = {
        { 0, 0, "Analog Input", { 5, 77, 84, 163 } },
        { 0, 1, "AES Input", { 5, 260, 84, 163 } },
        { 0, 2, "Dante Input", { 5, 443, 84, 655 } },
        { 0, 3 + 5, "2", { 90, 301, 40, 40 } },  // row 5
        { 0, 3 + 6, "3", { 90, 342, 40, 40 } },  // row 6: still AES
        { 0, 3 + 8, "1", { 90, 443, 40, 40 } },  // row 8: the first Dante row
        { 0, 3 + 24 + 1, "Direct To Mixer", { 394, 0, 243, 35 } },
        { 0, 3 + 24 + 2 + 4, "5", { 394, 36, 60, 40 } },
        { 15, 2, "USB Input", { 5, 361, 84, 81 } },
        { 15, 3, "Dante Input", { 5, 462, 84, 655 } },
        { 15, 4 + 5, "2", { 90, 301, 40, 40 } },  // row 5: the rows above the USB group stay
        { 15, 4 + 6, "1", { 90, 361, 40, 40 } },  // row 6: 19 lower than on page type 0
        { 15, 4 + 8, "1", { 90, 462, 40, 40 } },
        { 15, 4 + 23, "16", { 90, 1077, 40, 40 } },
        { 1, 2 + 4, "5", { 90, 260, 40, 40 } },
        { 1, 2 + 8 + 1, "Direct To Output Routing", { 638, 0, 243, 35 } },
        { 1, 2 + 8 + 2 + 8, "9", { 638, 36, 60, 40 } },
        { 2, 2 + 12 + 1, "Dante Output", { 638, 0, 975, 35 } },
        { 2, 2 + 12 + 2 + 23, "16", { 1553, 36, 60, 40 } },
    };
    const auto data = KTest::KT4DataFixture().Kbuild();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pageType) + " " + c.text);
        const auto page = routingPage (data.get(), c.pageType);
        const auto headings = routingHeadings (*page);
        // Stops the case before the index is used, since reading past the end of a vector is
        // undefined.
        ASSERT_LT ((size_t) c.heading, headings.size());
        EXPECT_EQ (juce::String (c.text), headings[(size_t) c.heading]->getText());
        EXPECT_EQ (c.bounds, headings[(size_t) c.heading]->getBounds());
    }
}

TEST_F (ProcessorControlPanelT4RoutingTest, TheInputRoutingBuilderGivesThePlainLayoutForAnyValueButTheUSBVariant)
{
    // A full grid of 24 rows and 8 columns puts toggles in the comparison, so the dumps differ in
    // toggle positions and not just in headings.
    KControlDSPData data (KTest::KwithMixerBlock (KTest::KT4DataFixture().KgetDocument(), 0, 0, KTest::KfullMixerGrid (24, 8)),
                          "T4 routing");
    const auto plain = KTest::KdumpT4Page (*routingPage (&data, 0));
    const auto usb = KTest::KdumpT4Page (*routingPage (&data, 15));
    // Without a difference between the two layouts, the loop below could not tell which one the
    // builder chose.
    ASSERT_NE (plain, usb);
    // Takes the neighbours 14 and 16 of the USB value, a negative number and an unrelated one,
    // then the two real page types.
    for (int variant : { 7, -1, 14, 16, 0, 15 })
    {
        SCOPED_TRACE (variant);
        RoutingBuilderPanel page (&data);
        // The builder runs on a page that its constructor left empty, and the result must match a
        // page built the normal way down to the last line of the dump.
        page.KbuildInputRoutingPage (variant);
        EXPECT_EQ (variant == 15 ? usb : plain, KTest::KdumpT4Page (page));
    }
}

// Each case surrounds a few valid cells with entries that must not make a toggle: cells beyond the
// grid, cells with another parameter number, and cells in the blocks of the other index and the
// other side.
TEST_F (ProcessorControlPanelT4RoutingTest, CrosspointsStandExactlyWhereTheirEntriesAre)
{
    struct Case
    {
        int pageType;
        int side;
        int index;
        std::vector<KTest::KT4MixerCell> cells;
        std::vector<KTest::KT4MixerCell> elsewhere; // the same side's block of the other index
        juce::StringArray buttons;                 // the toggles made: bounds, bound cell
    };
    // On the 8 by 12 mixer, { 8, 0 } and { 0, 12 } lie one past the edge and { 1, 1, 4 } has a 4
    // as its third number; none of them may appear. Cell { 5, 2 } stands at x = 131 + 61 * 2 = 253
    // and y = 77 + 41 * 5 + 19 = 301. Types 1 and 2 both read side 1, but type 1 reads block index
    // 0 and type 2 index 1.
    const Case cases[] = {
        { 1, 1, 0,
          { { 0, 0 }, { 7, 11 }, { 5, 2 }, { 1, 1, 4 }, { 8, 0 }, { 0, 12 } },
          { { 2, 2 } },
          { "131,77,60,40 channel 0 band 0", "253,301,60,40 channel 5 band 2", "821,383,60,40 channel 7 band 11" } },
        { 2, 1, 1,
          { { 11, 23 }, { 3, 8 }, { 12, 0 }, { 0, 24 }, { 2, 2, 4 } },
          { { 4, 4 } },
          { "638,200,60,40 channel 3 band 8", "1553,547,60,40 channel 11 band 23" } },
        { 0, 0, 0,
          { { 23, 7 }, { 8, 4 }, { 6, 0 }, { 24, 0 }, { 0, 8 } },
          { { 1, 1 } },
          { "131,342,60,40 channel 6 band 0", "394,443,60,40 channel 8 band 4", "577,1058,60,40 channel 23 band 7" } },
        { 15, 0, 0, { { 6, 0 }, { 23, 7 } }, {}, { "131,361,60,40 channel 6 band 0", "577,1077,60,40 channel 23 band 7" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pageType);
        // The document is built up in three steps, each adding one mixer block: the page's own,
        // the one with the other index and the one on the other side.
        auto document = KTest::KwithMixerBlock (KTest::KT4DataFixture().KgetDocument(), c.side, c.index, c.cells);
        document = KTest::KwithMixerBlock (document, c.side, 1 - c.index, c.elsewhere);
        // Both cells lie inside every grid tested, so a page that read the wrong side would show
        // toggles that no case lists.
        document = KTest::KwithMixerBlock (document, 1 - c.side, c.index, { { 1, 0 }, { 0, 3 } });
        KControlDSPData data (document, "T4 routing");
        const auto page = routingPage (&data, c.pageType);

        juce::StringArray made;
        for (auto* button : routingItemsOf<KControlButtonComponent> (*page))
        {
            auto* identifier = button->KgetFirstDSPParameterID();
            // The identifier is used in the following lines, so a toggle without a binding ends
            // the test here.
            ASSERT_NE (nullptr, identifier);
            made.add (routingBoundsOf (*button) + " channel " + juce::String ((int) identifier->KgetChannel()) + " band "
                      + juce::String ((int) identifier->KgetAux()));

            // Bound to the cell's own parameter-5 entry of this device, and referring to it.
            EXPECT_EQ (5, (int) identifier->KgetParameterNumber());
            EXPECT_EQ (routingDevice, identifier->KgetDevicePhysicalID());
            // The reference must name the same entry as the identifier, field by field; a toggle
            // bound to one cell and referring to another would fail.
            const auto& reference = button->KgetChannelLinkContext();
            EXPECT_EQ (routingDevice, reference.deviceID);
            EXPECT_EQ (c.side, reference.side);
            EXPECT_EQ (K_BLOCK_MIXER, reference.blockType);
            EXPECT_EQ (c.index, (int) reference.blockIndex);
            EXPECT_EQ (5, (int) reference.parameterNumber);
            EXPECT_EQ (identifier->KgetChannel(), reference.channel);
            EXPECT_EQ (identifier->KgetAux(), reference.aux);

            EXPECT_EQ (10, button->KgetButtonType());
            EXPECT_EQ ("DarkGrey", button->KgetOffColour());
            EXPECT_EQ ("Green", button->KgetComponentColour());
            EXPECT_EQ ("WhiteSmoke", button->KgetBorderColour());
            EXPECT_TRUE (button->KisReverse());
        }
        // Both lists are sorted before comparing, because the cases are not written in making
        // order. The order itself is checked in the next test.
        made.sort (true);
        auto expected = c.buttons;
        expected.sort (true);
        EXPECT_EQ (expected, made);
        // Toggles must be absent from the subscriptions, which hold the items that follow the
        // page.
        EXPECT_TRUE (std::none_of (page->KgetSubscriptions().begin(), page->KgetSubscriptions().end(),
                                   [] (KControlBaseComponent* s) { return dynamic_cast<KControlButtonComponent*> (s) != nullptr; }))
            << "cross-points do not follow the page";
    }
}

// Checks the other extreme, a grid with no gaps: the right number of toggles, their order,
// distinct parameter keys and a view for each one.
TEST_F (ProcessorControlPanelT4RoutingTest, EveryCellOfAFullBlockGetsItsOwnToggleAndView)
{
    struct Case
    {
        int pageType;
        int side;
        int index;
        int rows;
        int columns;
    };
    for (const auto& c : { Case { 0, 0, 0, 24, 8 }, Case { 1, 1, 0, 8, 12 }, Case { 2, 1, 1, 12, 24 } })
    {
        SCOPED_TRACE (c.pageType);
        // The block is two rows and two columns larger than the grid. For type 0 that is 26 by 10,
        // or 260 entries, of which 24 * 8 = 192 may become toggles.
        KControlDSPData data (KTest::KwithMixerBlock (KTest::KT4DataFixture().KgetDocument(), c.side, c.index,
                                                      KTest::KfullMixerGrid (c.rows + 2, c.columns + 2)),
                              "T4 routing");
        const auto page = routingPage (&data, c.pageType);
        const auto buttons = routingItemsOf<KControlButtonComponent> (*page);
        ASSERT_EQ ((size_t) (c.rows * c.columns), buttons.size());

        // Row by row, left to right; each toggle has a key of its own and sits on a view in
        // the content at its model's bounds.
        std::set<std::set<juce::uint32>> keys;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            auto* identifier = buttons[i]->KgetFirstDSPParameterID();
            ASSERT_NE (nullptr, identifier);
            // Row by row order means that toggle 100 on an 8-column page is row 12, column 4. The
            // click test picks its toggle with the same arithmetic.
            EXPECT_EQ ((int) i / c.columns, (int) identifier->KgetChannel()) << i;
            EXPECT_EQ ((int) i % c.columns, (int) identifier->KgetAux()) << i;
            keys.insert (buttons[i]->KgetParameterKeySet());
        }
        // Equal key sets collapse into one in the set, so a smaller size means that two toggles
        // share a parameter.
        EXPECT_EQ (buttons.size(), keys.size());

        int crosspointViews = 0;
        // Views are recognised by the cell size of 60 by 40. Column number headings have that size
        // as well, so labels are left out of the count.
        for (auto* view : page->KgetViews())
            if (dynamic_cast<juce::Label*> (view) == nullptr && view->getParentComponent() == page->KgetContentComponent()
                && view->getWidth() == 60 && view->getHeight() == 40)
                ++crosspointViews;
        EXPECT_EQ (c.rows * c.columns, crosspointViews);
    }
}

TEST_F (ProcessorControlPanelT4RoutingTest, MetersTakeTheFirstEntriesOfTheMeterBlockAtTheirOwnPlaces)
{
    struct Case
    {
        int pageType;
        int entries;
    };
    // Covers blocks shorter than, equal to and longer than the 24 meter places. Type 1 has no
    // meters however many entries there are.
    const Case cases[] = { { 0, 10 }, { 0, 30 }, { 15, 24 }, { 2, 7 }, { 2, 30 }, { 1, 30 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pageType) + " with " + juce::String (c.entries));
        // The input pages read side 0 and the other two side 1.
        const int side = c.pageType == 0 || c.pageType == 15 ? 0 : 1;
        KTest::KT4DataFixture fixture (30, 30);
        fixture.KendingBefore (side, K_BLOCK_METER, 0, c.entries);
        // The other side's meter block is emptied, so a page that read the wrong side would come
        // out without meters.
        fixture.KendingBefore (1 - side, K_BLOCK_METER, 0, 0);
        const auto data = fixture.Kbuild();
        const auto page = routingPage (data.get(), c.pageType);

        const auto meters = routingItemsOf<KControlMeterComponent> (*page);
        // With 30 entries 24 meters are made, with 10 entries 10, and the places left over stay
        // empty.
        const int expected = c.pageType == 1 ? 0 : juce::jmin (24, c.entries);
        ASSERT_EQ ((size_t) expected, meters.size());
        ASSERT_EQ (expected, page->KgetSubscriptions().size()) << "the meters, and only they, follow the page";
        for (int i = 0; i < expected; ++i)
        {
            auto* meter = meters[(size_t) i];
            EXPECT_EQ (meter, page->KgetSubscriptions()[i]);
            ASSERT_NE (nullptr, meter->KgetFirstDSPParameterID());
            EXPECT_EQ (i, (int) meter->KgetFirstDSPParameterID()->KgetChannel()) << "entry " << i << " of the list";
            EXPECT_EQ ("DarkGrey", meter->KgetComponentColour());
            EXPECT_EQ ("WhiteSmoke", meter->KgetBorderColour());
            if (side == 0)
            {
                // The tops follow the rows of the grid, so each input meter stands level with its
                // row: on type 15 meter 6 is at 77 + 246 + 19 + 19 = 361, where row 6 has its
                // number.
                const int top = 77 + 41 * i + 19 * (i >= 4 ? 1 : 0) + 19 * (i >= 8 ? 1 : 0) + (c.pageType == 15 && i >= 6 ? 19 : 0);
                EXPECT_EQ (112008, meter->KgetObjectID());
                EXPECT_EQ ("647," + juce::String (top) + ",120,40", routingBoundsOf (*meter));
                EXPECT_EQ (4, meter->KgetMeterType());
            }
            else
            {
                // Output meters stand below the grid, one under each column: meter 8 is at 131 +
                // 488 + 19 = 638, the left edge of the first Dante column.
                const int left = 131 + 61 * i + (i >= 8 ? 19 : 0);
                EXPECT_EQ (112007, meter->KgetObjectID());
                EXPECT_EQ (juce::String (left) + ",592,60,120", routingBoundsOf (*meter));
                // Compared with a newly made meter instead of a fixed number, so the test still
                // holds if the default type changes.
                EXPECT_EQ (KControlMeterComponent().KgetMeterType(), meter->KgetMeterType()) << "left as made";
            }
            EXPECT_EQ (0, meter->KgetChannelLinkContext().deviceID) << "meters carry no reference";
        }
    }
}

TEST_F (ProcessorControlPanelT4RoutingTest, AClickedCrosspointSwitchesItsOwnParameter)
{
    // A full grid puts a neighbour on every side of the clicked cell, so a click that reached the
    // wrong toggle would be noticed.
    KControlDSPData data (KTest::KwithMixerBlock (KTest::KT4DataFixture().KgetDocument(), 1, 0, KTest::KfullMixerGrid (8, 12)),
                          "T4 routing");
    const auto page = routingPage (&data, 1);
    // This is the full content size of the mixer page, so no cell is cut off.
    page->setSize (903, 444);
    KTest::KOnDesktop shown (*page);
    page->KsetPageVisible (true);

    // Row 5, column 9: one cell past each group boundary.
    const auto buttons = routingItemsOf<KControlButtonComponent> (*page);
    // Item 69 in the row by row order. Its cell stands at x = 131 + 549 + 19 = 699 and y = 301.
    auto* crosspoint = buttons[5 * 12 + 9];
    juce::Component* view = nullptr;
    // The view belonging to a model is found by equal bounds, with labels left out because a
    // heading can have the same size.
    for (auto* v : page->KgetViews())
        if (v->getBounds() == juce::Rectangle<int> (crosspoint->KgetX(), crosspoint->KgetY(), 60, 40) && dynamic_cast<juce::Label*> (v) == nullptr)
            view = v;
    ASSERT_NE (nullptr, view);
    // Read before the first click. It also serves as the reference for the other toggles at the
    // end, which relies on all of them starting at the same value.
    const auto before = crosspoint->KgetRawValue();

    // The click goes to the content component at the centre of the view, given in the content's
    // coordinates, so finding the right view is part of what is tested.
    KTest::Kclick (*page->KgetContentComponent(), view->getBounds().getCentre());
    // Exactly one write per click. The check also guards the call to front, which needs at least
    // one entry.
    ASSERT_EQ (1u, proxies.writes.size());
    // A copy, so that the first write can still be compared after the second click has added
    // another.
    const auto write = proxies.writes.front();
    EXPECT_NE (before, (int) write.value) << "the toggle sends the other end of its range";
    // The model must hold the value that was sent, so screen and device agree.
    EXPECT_EQ ((int) write.value, crosspoint->KgetRawValue());
    EXPECT_EQ (routingDevice, write.deviceID);
    auto* identifier = write.proxy->KgetDSPParameterID();
    ASSERT_NE (nullptr, identifier);
    EXPECT_EQ (5, (int) identifier->KgetChannel());
    EXPECT_EQ (9, (int) identifier->KgetAux());
    EXPECT_EQ (5, (int) identifier->KgetParameterNumber());

    KTest::Kclick (*page->KgetContentComponent(), view->getBounds().getCentre());
    ASSERT_EQ (2u, proxies.writes.size());
    EXPECT_NE ((int) write.value, (int) proxies.writes.back().value) << "a second click switches it back";
    // Both clicks have to go through the same proxy, the one for this cell.
    EXPECT_EQ (write.proxy, proxies.writes.back().proxy);
    EXPECT_EQ ((int) proxies.writes.back().value, crosspoint->KgetRawValue());
    for (auto* other : buttons)
    {
        if (other != crosspoint)
        {
            EXPECT_EQ (before, other->KgetRawValue()) << "no other cross-point moves";
        }
    }
}

// The fixture gets no mixer block here. Its 24 meters, 40 headings and the content size must be
// the same as with one, so the grid's layout does not depend on the entries.
TEST_F (ProcessorControlPanelT4RoutingTest, WithoutAMixerBlockThePageHasHeadingsAndMetersOnly)
{
    const auto data = KTest::KT4DataFixture (24, 24).Kbuild();
    const auto page = routingPage (data.get(), 2);
    EXPECT_TRUE (routingItemsOf<KControlButtonComponent> (*page).empty());
    EXPECT_EQ (24u, routingItemsOf<KControlMeterComponent> (*page).size());
    EXPECT_EQ (2u + 12u + 2u + 24u, routingHeadings (*page).size());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 1635, 732), page->KgetContentComponent()->getBounds());
}

// Null data leaves out even the headings, unlike a missing mixer block, and the content keeps its
// initial empty bounds.
TEST_F (ProcessorControlPanelT4RoutingTest, WithoutControlDataThePageStaysEmptyAndKeepsItsSize)
{
    for (int pageType : { 0, 1, 2, 15 })
    {
        SCOPED_TRACE (pageType);
        const auto page = routingPage (nullptr, pageType);
        EXPECT_TRUE (page->KgetViews().isEmpty());
        EXPECT_TRUE (page->KgetItems().isEmpty());
        EXPECT_EQ (0, page->KgetContentComponent()->getNumChildComponents());
        EXPECT_EQ (juce::Rectangle<int>(), page->KgetContentComponent()->getBounds());
    }
}

TEST_F (ProcessorControlPanelT4RoutingTest, ContentSizesAreThePagesExtents)
{
    struct Case
    {
        int pageType;
        juce::Rectangle<int> content;
    };
    // On type 2 the last column ends at 1553 + 60 = 1613 and the meters end at 592 + 120 = 712,
    // both inside 1635 by 732. Types 0 and 15 have the same size although the USB group moves the
    // last row down by 19: it then ends at 1077 + 40 = 1117, just within the height of 1118.
    const auto data = KTest::KT4DataFixture().Kbuild();
    for (const auto& c : { Case { 0, { 0, 0, 777, 1118 } }, Case { 15, { 0, 0, 777, 1118 } }, Case { 1, { 0, 0, 903, 444 } },
                           Case { 2, { 0, 0, 1635, 732 } } })
    {
        SCOPED_TRACE (c.pageType);
        EXPECT_EQ (c.content, routingPage (data.get(), c.pageType)->KgetContentComponent()->getBounds());
    }
}

TEST_F (ProcessorControlPanelT4RoutingTest, WritesSnapshotsOfTheThreeRoutingPages)
{
    // Side and index name the mixer block that the page type reads; with another pair the picture
    // would show an empty grid.
    struct Case
    {
        int pageType;
        int side;
        int index;
        int rows;
        int columns;
        const char* name;
    };
    for (const auto& c : { Case { 0, 0, 0, 24, 8, "t4 input routing" }, Case { 15, 0, 0, 24, 8, "t4 input routing usb" },
                           Case { 1, 1, 0, 8, 12, "t4 mixer" }, Case { 2, 1, 1, 12, 24, "t4 output routing" } })
    {
        // Every third cell is left out, so that empty cells show between toggles.
        std::vector<KTest::KT4MixerCell> cells;
        // Leaves out cells whose row and column add up to a multiple of 3, such as columns 0, 3
        // and 6 of row 0. The gaps run diagonally, and 128 of the 192 input cells remain.
        for (const auto& cell : KTest::KfullMixerGrid (c.rows, c.columns))
            if ((cell.input + cell.output) % 3 != 0)
                cells.push_back (cell);
        // The fixture is given 24 entries for both sides, which fills the meter line on the pages
        // that have one.
        KControlDSPData data (KTest::KwithMixerBlock (KTest::KT4DataFixture (24, 24).KgetDocument(), c.side, c.index, cells),
                              "T4 routing");
        const auto page = routingPage (&data, c.pageType);
        const auto content = page->KgetContentComponent()->getBounds();
        // Sized to the content, so that the picture holds the whole grid, and made visible before
        // it is taken.
        page->setSize (content.getWidth(), content.getHeight());
        page->KsetPageVisible (true);
        EXPECT_TRUE (KTest::KwriteSnapshot (*page, c.name).existsAsFile());
    }
}
