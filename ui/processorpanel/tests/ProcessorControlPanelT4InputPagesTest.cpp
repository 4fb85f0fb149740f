/*
 * Builds the two input pages of the panel from a test model and compares what the panel made with
 * tables computed here. A fixture model goes into a panel of page type 5 (the strip) or 6 (the
 * compressors), the panel's text dump is cut down to short rows, and InputRowWriter produces the
 * rows expected for a channel. Other tests take parts out of the model, load the
 * default-constructed model, journal the calls made on the controls, write snapshots and drag a
 * slider through to its proxy. Item positions matter throughout, since several tests pick controls
 * out of the panel by index.
 */
#include "dsp/KDSPData.h"
#include "foundation/KDeviceLinkTable.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/tests/KT4PanelTestSupport.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <tuple>
#include <utility>

// The input side's pages of the T4 processor's editor: the strip of one input channel and the
// page of the four input compressors, checked as tables of what their builders made.
namespace
{
    // The panel takes the device as two 32-bit words, low word first: here 0x00d0e0f1 and then
    // 0x34. Both words are non-zero, so swapping or losing one changes the number. The string
    // below is the same number in lower case without leading zeros, the form in which the dump
    // prints it, so the two constants have to be changed together.
    constexpr juce::uint64 inputPagesDevice = 0x0000003400D0E0F1ull;
    const juce::String inputPagesDeviceHex = "3400d0e0f1";

    std::unique_ptr<KProcessorControlPanelT4> makeInputPage (KControlDSPData* data, int pageType, juce::uint8 channel)
    {
        return std::make_unique<KProcessorControlPanelT4> (data, pageType, (juce::uint32) (inputPagesDevice & 0xffffffffu),
                                                           (juce::uint32) (inputPagesDevice >> 32), channel);
    }

    /** An input side with every block the strip and the compressor page ask for, four
        channels each: the mutes of the strips are the second mute block. */
    struct InputSideShape
    {
        bool equaliser = true;
        bool compressor = true;
        // Maps a compressor code to the first channel that lacks it. With { 4, 1 } code 4 exists
        // for channel 0 alone, with { 4, 0 } for no channel, and a code that is not in the map
        // covers all four channels.
        std::map<int, int> compressorCodesEndingBefore;
    };

    std::unique_ptr<KControlDSPData> buildInputSide (const InputSideShape& shape = {})
    {
        // The gain and delay blocks are not asked for here although the strip's table expects
        // their dials, so the fixture has to bring them itself. Taking them out of the fixture
        // would break the strip tests.
        KTest::KT4BandedDataFixture fixture;
        // The mute has index 1 and not 0, matching the "1 1 0" with which the strip's table refers
        // to it.
        fixture.Kwith ({ 0, K_BLOCK_MUTE, 1, { 0 } });
        for (int filter : { K_BLOCK_LPF, K_BLOCK_HPF, K_BLOCK_LOW_SHELF, K_BLOCK_HIGH_SHELF })
            fixture.Kwith ({ 0, filter, 0, { 0, 1, 2, 61 } });
        // The compressor has its codes 0 to 4 and 61 outside the bands, while the equaliser below
        // has codes 0 to 3 once for each of eight bands and one 61 for the whole block. The
        // strip's table has the same shape: four controls per band and a single bypass for the
        // equaliser.
        if (shape.compressor)
            fixture.KwithBands ({ 0, K_BLOCK_COMPRESSOR, 0, {}, { 0, 1, 2, 3, 4, 61 }, 1, shape.compressorCodesEndingBefore });
        if (shape.equaliser)
            fixture.KwithBands ({ 0, K_BLOCK_EQ, 0, { 0, 1, 2, 3 }, { 61 }, 8, {} });
        return fixture.Kbuild();
    }

    /** One line of the page's dump made short: kind, object ID (controls), bounds, the text or
        style, which entry (code/channel/band) it is bound to and its processor reference
        (block type, index, code, channel, band) when it has one on the page's device. */
    juce::String inputPageRow (const juce::String& dumpLine)
    {
        // A named copy is needed because the match results point into this string and are read
        // after each search. The same results object is reused from search to search, which is why
        // the kind is copied out before the next one.
        const auto line = dumpLine.toStdString();
        std::smatch m;
        // A line that does not start with kind, number and bounds comes back unchanged, so an
        // unexpected dump line shows up in the comparison instead of vanishing.
        if (! std::regex_search (line, m, std::regex (R"(^(\w+) (\d+) @([\d,]+))")))
            return dumpLine;

        const juce::String kind (m[1].str());
        juce::String row = kind;
        // Labels go without their number, so the tables need not state one for them.
        if (kind != "label")
            row << " " << m[2].str();
        row << " @" << m[3].str();
        if (std::regex_search (line, m, std::regex (R"( text "([^"]*)\")")))
            row << " \"" << m[1].str() << "\"";
        if (kind == "dial" && std::regex_search (line, m, std::regex (R"( style (\d+))")))
            row << " style " << m[1].str();
        // The pair is written when at least one of the two texts is filled. A mute button with
        // both texts empty therefore gets no text part, which is what toggle() writes when bypass
        // is false.
        if (std::regex_search (line, m, std::regex (R"( texts "([^"]*)\"/"([^"]*)\")")) && (m[1].length() > 0 || m[2].length() > 0))
            row << " \"" << m[1].str() << "\"/\"" << m[2].str() << "\"";
        if (std::regex_search (line, m, std::regex (R"( code (\d+) channel (\d+) band (\d+))")))
            row << " at " << m[1].str() << "/" << m[2].str() << "/" << m[3].str();
        // A device of 0 counts as having no reference and adds nothing. A foreign device or a
        // second field other than 0 puts "device? " or "side? " into the row; the tables contain
        // neither word, so such a control fails the comparison and the row says why.
        if (std::regex_search (line, m, std::regex (R"( reference (\w+) (\d+) (\d+) (\d+) (\d+) (\d+) (\d+)$)")) && m[1].str() != "0")
            row << " ref " << (m[1].str() == inputPagesDeviceHex.toStdString() ? "" : "device? ") << (m[2].str() == "0" ? "" : "side? ")
                << m[3].str() << " " << m[4].str() << " " << m[5].str() << " " << m[6].str() << " " << m[7].str();
        return row;
    }

    /** The short rows of every item of the page, in making order. */
    juce::StringArray inputPageRows (const KProcessorControlPanelT4& panel)
    {
        juce::StringArray rows;
        // View, list and slot lines are left out because they do not describe items, which keeps
        // the index of a row equal to the index in KgetItems() that the tests use.
        for (const auto& line : KTest::KdumpT4Page (panel))
            if (! line.startsWith ("view ") && ! line.startsWith ("list ") && ! line.startsWith ("slot "))
                rows.add (inputPageRow (line));
        return rows;
    }

    /** Rows as the tables of the pages write them. */
    struct InputRowWriter
    {
        // Goes into each row that names an entry; labels do not depend on it.
        int channel = 0;

        static juce::String at (int x, int y, int w, int h)
        {
            return "@" + juce::String (x) + "," + juce::String (y) + "," + juce::String (w) + "," + juce::String (h);
        }

        juce::String label (const juce::String& text, int x, int y, int w, int h) const
        {
            return "label " + at (x, y, w, h) + " \"" + text + "\"";
        }

        // The channel is written twice, once for the entry the control is bound to and once for
        // the reference it carries. A control bound to one channel but referring to another
        // therefore cannot match.
        juce::String bound (int blockType, int index, int code, int band) const
        {
            const auto c = juce::String (code), ch = juce::String (channel), b = juce::String (band);
            return " at " + c + "/" + ch + "/" + b + " ref " + juce::String (blockType) + " " + juce::String (index) + " " + c + " " + ch
                   + " " + b;
        }

        juce::String dial (int objectID, int x, int y, int w, int h, int style, int blockType, int index, int code, int band = 0) const
        {
            return "dial " + juce::String (objectID) + " " + at (x, y, w, h) + " style " + juce::String (style)
                   + bound (blockType, index, code, band);
        }

        juce::String toggle (bool bypass, int x, int y, int w, int h, int blockType, int index, int code, int band = 0) const
        {
            // The bypass buttons carry the word for both states; the other toggles have no text
            // and leave that part out, just as inputPageRow() does for two empty texts.
            return "button 112005 " + at (x, y, w, h) + (bypass ? " \"Bypass\"/\"Bypass\"" : "") + bound (blockType, index, code, band);
        }

        juce::String reading (const char* kind, int objectID, int x, int y, int w, int h) const
        {
            // The meter and the LED both read code 4 of the channel and have no reference, so
            // kind, object ID and bounds are what tells their rows apart.
            return juce::String (kind) + " " + juce::String (objectID) + " " + at (x, y, w, h) + " at 4/" + juce::String (channel) + "/0";
        }

        /** A compressor from its bypass button at (x, y) on. */
        juce::StringArray compressor (int x, int y) const
        {
            // Twelve rows, whose order is part of the check: the bypass is row 0, the labels are
            // rows 1 to 5, the dials for codes 0 to 3 are rows 6 to 9, the meter is row 10 and the
            // LED row 11. The strip and the compressor page share this list, so a change here
            // moves indices in the tests of both.
            return { toggle (true, x, y, 60, 20, 9, 0, 61),
                     label ("Threshold", x, y + 20, 60, 50),
                     label ("Attack", x, y + 70, 60, 50),
                     label ("Release", x, y + 120, 60, 50),
                     label ("Ratio", x, y + 170, 60, 30),
                     label ("Comprossor", x + 60, y, 180, 20),
                     dial (112000, x + 60, y + 20, 120, 50, 10, 9, 0, 0),
                     dial (112000, x + 60, y + 70, 120, 50, 10, 9, 0, 1),
                     dial (112000, x + 60, y + 120, 120, 50, 10, 9, 0, 2),
                     dial (112000, x + 60, y + 170, 120, 30, 7, 9, 0, 3),
                     reading ("meter", 112003, x + 180, y + 20, 60, 150),
                     reading ("led", 112006, x + 180, y + 170, 60, 30) };
        }

        /** The whole strip of the channel, in making order. */
        juce::StringArray strip() const
        {
            // The strip adds up to 91 rows: 6 for gain, delay and mute, 16 for the two filters, 12
            // for the compressor, 7 equaliser headings, 40 for the bands and 10 for the shelves.
            // The compressor thus starts at 22, which puts its threshold dial at 28, its meter at
            // 32 and its LED at 33, the indices used by the tests.
            juce::StringArray rows { label ("Gain", 10, 280, 60, 50),
                                     dial (112002, 70, 280, 150, 50, 10, 0, 0, 0),
                                     label ("Delay", 10, 330, 60, 50),
                                     dial (112000, 70, 330, 150, 50, 10, 3, 0, 0),
                                     label ("Mute", 10, 380, 60, 30),
                                     toggle (false, 70, 380, 150, 30, 1, 1, 0) };
            // Block type 8 comes before 7, as the rows have to follow the order in which the panel
            // makes the items and not the order of the types.
            for (const auto& [blockType, title, x] : { std::tuple<int, const char*, int> { 8, "LowPass", 300 }, { 7, "HighPass", 450 } })
                rows.addArray (juce::StringArray { toggle (true, x, 280, 60, 20, blockType, 0, 61),
                                                   label ("Type", x, 300, 60, 30),
                                                   label ("Freq", x, 330, 60, 90),
                                                   label ("Slope", x, 420, 60, 30),
                                                   label (title, x + 60, 280, 80, 20),
                                                   dial (112000, x + 60, 300, 80, 30, 7, blockType, 0, 0),
                                                   dial (112000, x + 60, 330, 80, 90, 1, blockType, 0, 1),
                                                   dial (112000, x + 60, 420, 80, 30, 7, blockType, 0, 2) });
            rows.addArray (compressor (600, 280));
            rows.addArray (juce::StringArray { toggle (true, 10, 470, 60, 20, 6, 0, 61), label ("Band", 10, 490, 60, 20),
                                               label ("Level", 10, 510, 60, 110), label ("Freq", 10, 620, 60, 80),
                                               label ("BW(Oct)", 10, 700, 60, 80), label ("Bypass", 10, 780, 60, 20),
                                               label ("PEQ", 70, 470, 480, 20) });
            for (int band = 0; band < 8; ++band)
            {
                // Columns are 60 wide: band 0 is at 70 and band 7 at 490, ending at 550, where the
                // low shelf's column begins.
                const int x = 70 + 60 * band;
                rows.addArray (juce::StringArray { label (juce::String (band + 1), x, 490, 60, 20),
                                                   dial (112001, x, 510, 60, 110, 9, 6, 0, 0, band),
                                                   dial (112000, x, 620, 60, 80, 1, 6, 0, 1, band),
                                                   dial (112000, x, 700, 60, 80, 1, 6, 0, 2, band),
                                                   toggle (false, x, 780, 60, 20, 6, 0, 3, band) });
            }
            rows.add (label ("LowShelf", 550, 480, 60, 30));
            rows.add (label ("HighShelf", 610, 480, 60, 30));
            // Unlike a band, whose toggle is code 3 of its band, a shelf is a block of its own and
            // its toggle is code 61.
            for (const auto& [blockType, x] : { std::pair<int, int> { 4, 550 }, { 5, 610 } })
                rows.addArray (juce::StringArray { dial (112001, x, 510, 60, 110, 9, blockType, 0, 0),
                                                   dial (112000, x, 620, 60, 80, 1, blockType, 0, 1),
                                                   dial (112000, x, 700, 60, 80, 1, blockType, 0, 2),
                                                   toggle (false, x, 780, 60, 20, blockType, 0, 61) });
            return rows;
        }

        /** One channel of the compressor page at its origin. */
        juce::StringArray compressorChannel (const char* letter, int x, int y) const
        {
            // One heading plus the twelve compressor rows make 13 rows per channel, the step with
            // which the compressor page's items are indexed. The heading is 20 high, so the
            // compressor starts 20 below the origin.
            juce::StringArray rows { label (juce::String ("CH ") + letter, x, y, 240, 20) };
            rows.addArray (compressor (x, y + 20));
            return rows;
        }
    };

    /** The rows that are not of the removed kind, in order. */
    juce::StringArray inputRowsWithout (const juce::StringArray& rows, const std::function<bool (const juce::String&)>& removed)
    {
        juce::StringArray kept;
        for (const auto& row : rows)
            if (! removed (row))
                kept.add (row);
        return kept;
    }

    // Joining the rows lets one comparison cover their content, order and number.
    juce::String inputRowsText (const juce::StringArray& rows) { return rows.joinIntoString ("\n"); }

    // The core objects and recording proxies are members, so they exist before the constructor
    // body registers anything and are still there while the destructor body deletes the two
    // singletons. Panels are locals of the test bodies and are gone by then.
    class ProcessorControlPanelT4InputPagesTest : public ::testing::Test
    {
    protected:
        ProcessorControlPanelT4InputPagesTest()
        {
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
        }

        ~ProcessorControlPanelT4InputPagesTest() override
        {
            KDeviceLinkTable::KdeleteInstance();
            KMouseMoveEventFilter::KdeleteInstance(); // a slider drag starts it
        }

        // Declared before the proxies and so destroyed after them.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies proxies;
    };
}

//==============================================================================
TEST_F (ProcessorControlPanelT4InputPagesTest, TheStripOfAChannelBuildsEveryItemInOrderForThatChannel)
{
    // The model is declared before the panel in these tests, so the panel, which was given a plain
    // pointer to it, is destroyed first. Keep that order when adding a test.
    const auto data = buildInputSide();
    const auto panel = makeInputPage (data.get(), 5, 2);

    const auto rows = inputPageRows (*panel);
    const auto expected = InputRowWriter { 2 }.strip();
    // The count is stated as a number so that the table is checked too, and not merely compared
    // with the panel.
    EXPECT_EQ (91, expected.size());
    EXPECT_EQ (inputRowsText (expected), inputRowsText (rows));

    // Every item is live in the content, with the page's looks and on the page's device.
    const auto dump = KTest::KdumpT4Page (*panel);
    for (const auto& line : dump)
    {
        if (line.startsWith ("view "))
        {
            EXPECT_TRUE (line.endsWith (" visible in content")) << line;
        }
        else if (line.startsWith ("button "))
        {
            EXPECT_TRUE (line.contains (" colours Red/White/") && line.contains (" style 10 off Grey")) << line;
        }
        else if (! line.startsWith ("list "))
        {
            EXPECT_TRUE (line.contains (" colours DarkGrey/White/White")) << line;
        }
        // Stands apart from the chain above so that it applies to bound lines of whatever kind.
        if (line.contains (" bound "))
        {
            EXPECT_TRUE (line.contains (" bound " + inputPagesDeviceHex + " ")) << line;
        }
    }
    // One view per item: this is what lets the dragging test use the same index for an item and
    // its view.
    EXPECT_EQ (91, panel->KgetViews().size());

    // The tab bar: the page's own channel in slategrey.
    const auto& tabs = panel->KgetButtonList (KProcessorControlPanelT4::kChannelButtons);
    ASSERT_EQ (4, tabs.size());
    const char* letters[] = { "A", "B", "C", "D" };
    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE (n);
        EXPECT_EQ (juce::String ("Ch ") + letters[n], tabs[n]->getButtonText());
        EXPECT_EQ (tabs[n]->getButtonText(), tabs[n]->getName());
        EXPECT_EQ (juce::Rectangle<int> (60 + 60 * n, 10, 60, 30), tabs[n]->getBounds());
        // The page was built for channel 2, so the third tab is the marked one and the other three
        // keep the plain colour.
        EXPECT_EQ (n == 2 ? juce::Colours::slategrey : juce::Colours::cornflowerblue, tabs[n]->findColour (juce::TextButton::buttonColourId));
        EXPECT_EQ (juce::Colours::white, tabs[n]->findColour (juce::TextButton::textColourOffId));
        EXPECT_EQ (juce::Colours::white, tabs[n]->findColour (juce::TextButton::textColourOnId));
        EXPECT_EQ (panel->KgetContentComponent(), tabs[n]->getParentComponent());
    }

    // Only the compressor's meter follows the page; the LED reads the same entry inverted.
    ASSERT_EQ (1, panel->KgetSubscriptions().size());
    EXPECT_NE (nullptr, dynamic_cast<KControlMeterComponent*> (panel->KgetSubscriptions()[0]));
    auto* led = dynamic_cast<KControlLedComponent*> (panel->KgetItems()[33]);
    ASSERT_NE (nullptr, led);
    EXPECT_EQ (10, led->KgetFontSize());
    EXPECT_TRUE (led->KisReverse());
    auto* meter = dynamic_cast<KControlMeterComponent*> (panel->KgetItems()[32]);
    ASSERT_NE (nullptr, meter);
    EXPECT_NE (meter->KgetFirstDSPParameterID(), led->KgetFirstDSPParameterID()) << "an identifier each";

    EXPECT_EQ (juce::Rectangle<int> (0, 0, 850, 800), panel->KgetContentComponent()->getBounds());
}

// With a null model the panel can still be constructed, but it makes no items, no channel tabs and
// no child components, and its content keeps empty bounds.
TEST_F (ProcessorControlPanelT4InputPagesTest, WithoutAParameterModelTheInputPagesStayEmpty)
{
    for (int pageType : { 5, 6 })
    {
        SCOPED_TRACE (pageType);
        const auto panel = makeInputPage (nullptr, pageType, 0);
        EXPECT_EQ (0, panel->KgetContentComponent()->getNumChildComponents());
        EXPECT_TRUE (panel->KgetItems().isEmpty());
        EXPECT_TRUE (panel->KgetButtonList (KProcessorControlPanelT4::kChannelButtons).isEmpty());
        EXPECT_TRUE (panel->KgetContentComponent()->getBounds().isEmpty());
    }
}

TEST_F (ProcessorControlPanelT4InputPagesTest, TheShippedConfigurationGivesEveryInputItsWholeStripAndNoMoreBeyond)
{
    KControlDSPData shipped;
    // The loop below and the choice of channel 4 as the first one beyond both rest on there being
    // four inputs.
    ASSERT_EQ (4, shipped.KgetInNum());
    // The shipped document addresses a channel by its module (the channel byte is 255 for the
    // settings and 0 for the readings): the rows name the page's channel instead.
    const auto shippedRows = [] (const KProcessorControlPanelT4& panel) {
        juce::StringArray rows;
        // Starts with a slash so that the "$1" put before it in the replacement stays a one-digit
        // group number. For channel 2, " at 0/255/0" turns into " at 0/2/0"; the channel inside
        // the reference is left alone and so is still compared as the panel set it.
        const std::string channel = "/" + std::to_string (panel.KgetChannelIndex()) + "/";
        for (const auto& row : inputPageRows (panel))
            rows.add (std::regex_replace (row.toStdString(), std::regex (R"( at (\d+)/\d+/)"), " at $1" + channel));
        return rows;
    };
    for (juce::uint8 channel = 0; channel < 4; ++channel)
    {
        SCOPED_TRACE ((int) channel);
        const auto panel = makeInputPage (&shipped, 5, channel);
        EXPECT_EQ (inputRowsText (InputRowWriter { channel }.strip()), inputRowsText (shippedRows (*panel)));
        EXPECT_EQ (1, panel->KgetSubscriptions().size());
    }

    // Channel 4: no tab is marked, and only the blocks that reach that far (the gain, the
    // strips' mutes and the low shelf list eight channels) give controls.
    const auto beyond = makeInputPage (&shipped, 5, 4);
    for (auto* tab : beyond->KgetButtonList (KProcessorControlPanelT4::kChannelButtons))
        EXPECT_EQ (juce::Colours::cornflowerblue, tab->findColour (juce::TextButton::buttonColourId)) << tab->getButtonText();
    // Labels are taken out because they do not depend on the model having the block, as the test
    // with missing parts shows; what remains are the controls that found an entry for channel 4.
    const auto controls = inputRowsWithout (shippedRows (*beyond), [] (const juce::String& row) { return row.startsWith ("label "); });
    const InputRowWriter four { 4 };
    EXPECT_EQ (inputRowsText ({ four.dial (112002, 70, 280, 150, 50, 10, 0, 0, 0), four.toggle (false, 70, 380, 150, 30, 1, 1, 0),
                                four.dial (112001, 550, 510, 60, 110, 9, 4, 0, 0), four.dial (112000, 550, 620, 60, 80, 1, 4, 0, 1),
                                four.dial (112000, 550, 700, 60, 80, 1, 4, 0, 2), four.toggle (false, 550, 780, 60, 20, 4, 0, 61) }),
               inputRowsText (controls));
    EXPECT_TRUE (beyond->KgetSubscriptions().isEmpty());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 850, 800), beyond->KgetContentComponent()->getBounds());
}

TEST_F (ProcessorControlPanelT4InputPagesTest, APartMissingFromTheModelDropsOnlyTheStripControlsThatNeedIt)
{
    struct Case
    {
        const char* name;
        InputSideShape shape;
        std::function<bool (const juce::String&)> dropped;
        // Checks the predicate itself: one that matched too few or too many rows would otherwise
        // alter the expected table unnoticed. Without the equaliser 33 rows go, its bypass and
        // four controls in each of eight bands; without the compressor 7 go, the bypass, four
        // dials, the meter and the LED.
        int droppedCount;
        int subscriptions;
    };
    // The block type is captured by value because the returned predicate is used after this call
    // has ended. The space after the number keeps a type from matching a longer one that begins
    // with the same digit.
    const auto refersTo = [] (int blockType) {
        return [blockType] (const juce::String& row) { return row.contains (" ref " + juce::String (blockType) + " "); };
    };
    // The meter and the LED carry no reference: they are known by their entry.
    const auto readsTheCompressor = [] (const juce::String& row) { return row.contains (" at 4/"); };
    const Case cases[] = {
        { "no equaliser", { false, true, {} }, refersTo (6), 33, 1 },
        { "no compressor reading", { true, true, { { 4, 0 } } }, readsTheCompressor, 2, 0 },
        { "no compressor", { true, false, {} }, [&] (const juce::String& r) { return refersTo (9) (r) || readsTheCompressor (r); }, 7, 0 },
    };

    const auto complete = buildInputSide();
    // The panel is a temporary that is gone after this statement; the rows are strings and outlive
    // it.
    const auto whole = inputPageRows (*makeInputPage (complete.get(), 5, 1));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto lacking = buildInputSide (c.shape);
        const auto panel = makeInputPage (lacking.get(), 5, 1);
        const auto expected = inputRowsWithout (whole, c.dropped);
        EXPECT_EQ (whole.size() - c.droppedCount, expected.size());
        EXPECT_EQ (inputRowsText (expected), inputRowsText (inputPageRows (*panel)));
        EXPECT_EQ (c.subscriptions, panel->KgetSubscriptions().size());
        // The content keeps its full size whichever of these parts is missing, unlike the
        // compressor page, whose size follows its layout.
        EXPECT_EQ (juce::Rectangle<int> (0, 0, 850, 800), panel->KgetContentComponent()->getBounds());
    }
}

TEST_F (ProcessorControlPanelT4InputPagesTest, TheCompressorPageShowsTheFourInputsInTwoRows)
{
    const auto data = buildInputSide();
    // The page is built for channel 3 but is expected to show channels 0 to 3 all the same.
    const auto panel = makeInputPage (data.get(), 6, 3);

    const InputRowWriter writers[] = { { 0 }, { 1 }, { 2 }, { 3 } };
    juce::StringArray expected;
    expected.addArray (writers[0].compressorChannel ("A", 20, 50));
    expected.addArray (writers[1].compressorChannel ("B", 280, 50));
    expected.addArray (writers[2].compressorChannel ("C", 20, 290));
    expected.addArray (writers[3].compressorChannel ("D", 280, 290));
    EXPECT_EQ (52, expected.size());
    EXPECT_EQ (inputRowsText (expected), inputRowsText (inputPageRows (*panel)));
    // Written out by hand as a check on the writer's arithmetic. Channel 2 starts at (20, 290);
    // the heading adds 20 and the bypass row another 20, so its threshold dial is at y 330 and, 60
    // to the right, at x 80.
    EXPECT_TRUE (expected.contains ("dial 112000 @80,330,120,50 style 10 at 0/2/0 ref 9 0 0 2 0")) << "channel 2's threshold slider";
    EXPECT_TRUE (expected.contains ("dial 112000 @340,380,120,50 style 10 at 1/3/0 ref 9 0 1 3 0")) << "channel 3's attack slider";
    EXPECT_EQ (52, panel->KgetViews().size());
    auto* section = dynamic_cast<KGUIDrawingLabelComponent*> (panel->KgetViews()[6]);
    ASSERT_NE (nullptr, section);
    EXPECT_EQ ("Comprossor", section->KgetLabelWidget().getText()) << "shown as it is written";
    EXPECT_TRUE (panel->KgetButtonList (KProcessorControlPanelT4::kChannelButtons).isEmpty());

    // The subscription list holds the four meters, and none of the LEDs.
    ASSERT_EQ (4, panel->KgetSubscriptions().size());
    for (int n = 0; n < 4; ++n)
    {
        auto* meter = dynamic_cast<KControlMeterComponent*> (panel->KgetSubscriptions()[n]);
        ASSERT_NE (nullptr, meter);
        // Each channel takes 13 items and its meter is number 11 of them, so channel 2's meter is
        // item 37.
        EXPECT_EQ (panel->KgetItems()[13 * n + 11], meter);
        ASSERT_NE (nullptr, meter->KgetFirstDSPParameterID());
        EXPECT_EQ (n, meter->KgetFirstDSPParameterID()->KgetChannel());
    }
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 530, 520), panel->KgetContentComponent()->getBounds());
}

TEST_F (ProcessorControlPanelT4InputPagesTest, TheLaterCompressorsMoveWithTheBoundsPlannedLastOfTheEarlierOnes)
{
    struct Case
    {
        const char* name;
        InputSideShape shape;
        // Each origin lies 20 beyond the edge of the item planned last for an earlier channel. On
        // a complete page channel 0 ends at x 260, so the next starts at 280, and the first row
        // ends at y 270, so the second starts at 290. Without the block the threshold slider ends
        // at (200, 140), which gives 220 and 160. With channel 1 ending at its meter at y 240, the
        // second row starts at 260.
        juce::Point<int> origins[4];
        // Out of 52: 24 is the six labels of four channels, 46 lacks the meter and LED of three
        // channels, and 50 lacks the bypass of two.
        int items;
        // Ends 10 beyond the last planned item of channel 3. Without the block that slider ends at
        // (220 + 180, 160 + 90), or (400, 250), which gives 410 by 260.
        juce::Rectangle<int> content;
    };
    const Case cases[] = {
        // The channels end at their threshold sliders, planned but never made.
        { "no compressor block", { true, false, {} }, { { 20, 50 }, { 220, 50 }, { 20, 160 }, { 220, 160 } }, 24, { 0, 0, 410, 260 } },
        // Channels 1 to 3 end at their meters: the second row starts below channel 1's.
        { "a reading for channel 0 only", { true, true, { { 4, 1 } } }, { { 20, 50 }, { 280, 50 }, { 20, 260 }, { 280, 260 } }, 46, { 0, 0, 530, 460 } },
        // The bypass is no part of the layout.
        { "bypasses for channels 0 and 1 only", { true, true, { { 61, 2 } } }, { { 20, 50 }, { 280, 50 }, { 20, 290 }, { 280, 290 } }, 50, { 0, 0, 530, 520 } },
    };

    const auto complete = buildInputSide();
    const auto whole = inputPageRows (*makeInputPage (complete.get(), 6, 0));
    const char* letters[] = { "A", "B", "C", "D" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto lacking = buildInputSide (c.shape);
        const auto panel = makeInputPage (lacking.get(), 6, 0);
        const auto rows = inputPageRows (*panel);

        // Each channel as complete at its origin, less what the model lacks.
        juce::StringArray expected;
        for (int n = 0; n < 4; ++n)
        {
            const InputRowWriter writer { n };
            for (const auto& row : writer.compressorChannel (letters[n], c.origins[n].x, c.origins[n].y))
            {
                const bool isControl = ! row.startsWith ("label ");
                // Takes the code out of the entry: " at 4/1/0" gives 4. A label has no such part
                // and comes out as 0, which does no harm because the label test below keeps it in.
                const auto code = row.fromFirstOccurrenceOf (" at ", false, false).upToFirstOccurrenceOf ("/", false, false).getIntValue();
                const auto ending = c.shape.compressorCodesEndingBefore.find (code);
                // With { 4, 1 } channel 0 keeps its meter and LED, and channels 1 to 3 lose
                // theirs.
                const bool lacks = ! c.shape.compressor || (ending != c.shape.compressorCodesEndingBefore.end() && n >= ending->second);
                if (! (isControl && lacks))
                    expected.add (row);
            }
        }
        EXPECT_EQ (c.items, expected.size());
        EXPECT_EQ (inputRowsText (expected), inputRowsText (rows));
        EXPECT_EQ (c.content, panel->KgetContentComponent()->getBounds());
    }
}

TEST_F (ProcessorControlPanelT4InputPagesTest, ShowingAndHidingAnInputPageSwitchesOnlyItsMeters)
{
    // Set up before the panel so that the controls the panel makes are recording ones, on which
    // the cast below depends. It also outlives the panel.
    KTest::KRecordingControls recording;
    const auto data = buildInputSide();
    struct Case
    {
        int pageType;
        int meters;
    };
    for (const auto& c : { Case { 5, 1 }, Case { 6, 4 } })
    {
        SCOPED_TRACE (c.pageType);
        recording.journal.events.clear();
        const auto panel = makeInputPage (data.get(), c.pageType, 0);
        juce::StringArray meterNames;
        for (auto* control : panel->KgetSubscriptions())
            if (auto* named = dynamic_cast<KTest::KRecordingControl<KControlMeterComponent>*> (control))
                meterNames.add (named->KgetRecordingName());
        // A subscribed control that is not a recording meter is skipped by the cast, and this
        // count then comes out short.
        ASSERT_EQ (c.meters, meterNames.size());

        // Showing a second time checks that the meters are subscribed again after having been
        // switched off.
        for (const bool visible : { true, false, true })
        {
            // Cleared at each step so that the events of building the page and of the step before
            // do not count.
            recording.journal.events.clear();
            panel->KsetPageVisible (visible);
            std::vector<juce::String> expected;
            for (const auto& name : meterNames)
                expected.push_back (name + " subscribe " + (visible ? "on" : "off"));
            // The whole journal is compared, so an event from an LED or a dial fails as much as a
            // missing one from a meter. On the compressor page each step gives four events, in the
            // order of the subscription list.
            EXPECT_EQ (expected, recording.journal.events);
            EXPECT_EQ (visible, panel->isVisible());
        }
    }
}

TEST_F (ProcessorControlPanelT4InputPagesTest, TheLEDsAndBypassButtonsTakeTheirPropertiesInTheirOrder)
{
    KTest::KRecordingControls recording;
    const auto data = buildInputSide();
    const auto panel = makeInputPage (data.get(), 6, 0);

    // Channel A: bypass c0, four dials c1 to c4, meter c5, LED c6.
    EXPECT_EQ (juce::StringArray ({ "property 82=Grey", "property 7=Red", "property 8=White", "property 78=Bypass",
                                    "property 79=Bypass", "reference 3400d0e0f1 0 0 9 0 61 0 0" }),
               recording.journal.KeventsOf ("c0"));
    EXPECT_EQ (juce::StringArray ({ "property 7=DarkGrey", "property 8=White", "property 9=White" }), recording.journal.KeventsOf ("c5"));
    EXPECT_EQ (juce::StringArray ({ "property 7=DarkGrey", "property 8=White", "property 9=White", "property 22=10", "property 32=1" }),
               recording.journal.KeventsOf ("c6"));
}

TEST_F (ProcessorControlPanelT4InputPagesTest, WritesSnapshotsOfTheChannelAStripAndTheCompressorPage)
{
    const auto data = buildInputSide();
    struct Case
    {
        int pageType;
        const char* name;
        // The same size as the content bounds checked in the tests above, so the whole page fits
        // into the picture. The test asks that the file exists; it does not compare the pixels.
        juce::Rectangle<int> size;
    };
    for (const auto& c : { Case { 5, "t4 input strip channel A", { 0, 0, 850, 800 } }, Case { 6, "t4 input compressors", { 0, 0, 530, 520 } } })
    {
        SCOPED_TRACE (c.name);
        const auto panel = makeInputPage (data.get(), c.pageType, 0);
        panel->setSize (c.size.getWidth(), c.size.getHeight());
        panel->KsetPageVisible (true);
        EXPECT_TRUE (KTest::KwriteSnapshot (*panel, c.name).existsAsFile());
    }
}

TEST_F (ProcessorControlPanelT4InputPagesTest, DraggingTheStripsThresholdSliderChangesItsControl)
{
    const auto data = buildInputSide();
    const auto panel = makeInputPage (data.get(), 5, 1);
    panel->setSize (850, 800);

    // The threshold slider is the compressor's first dial (items and views pair up on a
    // complete page).
    auto* threshold = dynamic_cast<KControlDialComponent*> (panel->KgetItems()[28]);
    ASSERT_NE (nullptr, threshold);
    // Pins index 28 to channel 1's threshold, so that a change in the making order stops the test
    // here and not in the middle of a gesture.
    ASSERT_EQ ("dial 112000 @660,300,120,50 style 10 at 0/1/0 ref 9 0 0 1 0", inputPageRows (*panel)[28]);
    auto* view = dynamic_cast<KGUIControlDialComponent*> (panel->KgetViews()[28]);
    ASSERT_NE (nullptr, view);
    for (auto* proxy : threshold->KgetDSPProxies())
    {
        if (auto* recorded = dynamic_cast<KTest::KDSPRecordingProxy*> (proxy))
            recorded->kmarkValueReceived();
        proxy->KsetOnlineFlag (true);
    }
    // The state is awaited by running the message loop and not read at once, and the test stops if
    // the control has not become enabled within the limit, since the drags need a live slider.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([threshold] { return threshold->KisEnabled(); }, 10000));

    // The fixture's parameters have no definitions: the slider gets a range of its own.
    threshold->KsetMinimum (0);
    threshold->KsetMaximum (1000);
    // The middle of the range, which leaves room to move before the first gesture reaches the
    // maximum.
    threshold->KsetCurrentValue (500);
    // The range and value were set on the control, so the view is refreshed from it before its
    // thumb is looked up and pressed.
    view->KrefreshFromModel();

    // The display's own pointer is parked outside the page: a page shown under it would get
    // the display's crossing events, which carry no button and end a synthesized press.
    juce::Desktop::setMousePosition ({ 1590, 990 });
    KTest::KOnDesktop shown (*panel);
    panel->KsetPageVisible (true);
    // Takes the compact thumb when the dial has no main one; the assertion covers a dial with
    // neither.
    auto* grip = view->KgetMainThumb() != nullptr ? view->KgetMainThumb() : view->KgetCompactThumb();
    ASSERT_NE (nullptr, grip);
    // Two gestures, rightwards and leftwards, each with a press elsewhere first so that its
    // press is no second click of the one before: far to the right reaches the maximum, far
    // to the left the minimum, and the value goes to the threshold's proxy. Each gesture moves
    // in four steps with the message loop running between them, as a hand's drag does: the
    // first step acts at once, the later ones through the mouse-move filter.
    auto* filter = KMouseMoveEventFilter::KgetInstance();
    const auto start = grip->getLocalBounds().getCentre();
    for (const auto& [dx, reached] : { std::pair<int, int> { 200, 1000 }, { -200, 0 } })
    {
        SCOPED_TRACE (dx);
        // Lies on bare content: the tabs end at y 40 and the strip's first items start at y 280.
        KTest::Kclick (*panel->KgetContentComponent(), { 400, 150 });
        KTest::KmouseDown (*grip, start);
        // Taken after the press, so that a write caused by the press itself is not counted among
        // those of the drag.
        const auto writesBefore = proxies.writes.size();
        for (int step = 1; step <= 4; ++step)
        {
            // The steps are measured from the starting point and not from the step before: for 200
            // they are 50, 100, 150 and 200.
            KTest::KmouseDrag (*grip, start.translated (dx * step / 4, 0));
            // Waits until the filter has passed the step on. Otherwise the next step could arrive
            // while this one is still pending.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([filter] { return ! filter->KgetPendingEvent().pending; }, 10000)) << step;
            EXPECT_TRUE (grip->KisDragging()) << step;
        }
        EXPECT_EQ (reached, threshold->KgetRawValue()) << "reached before the release";
        EXPECT_GE (proxies.writes.size(), writesBefore + 2) << "the filtered steps are sent too";
        KTest::KmouseUp (*grip, start.translated (dx, 0));
        // Stops the test when nothing was written, since reading the last element of an empty list
        // is undefined.
        ASSERT_FALSE (proxies.writes.empty());
        EXPECT_EQ (threshold->KgetDSPProxies().getFirst(), proxies.writes.back().proxy);
        EXPECT_EQ (reached, (int) proxies.writes.back().value);
    }
}
