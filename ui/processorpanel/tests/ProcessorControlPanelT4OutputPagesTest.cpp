/*
 * Builds pages of the T4 control panel against a parameter model and checks what they contain:
 * positions, colours, texts, the parameter each control is bound to and the reference it carries.
 * The helpers at the top make a page, turn its dump into comparable layout lines and cut elements
 * out of the model's document, so that a test can compare a full page with a reduced one. The
 * fixture supplies core objects, recording proxies and the full model, and registers the view
 * constructors before a page is made. A page reads the model it was given, so in each test the
 * model is declared before the page and outlives it.
 */
#include "dsp/KDSPData.h"
#include "dsp/KParameterBlocks.h"
#include "foundation/KResources.h"
#include "pages/KControlTextBoxComponent.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/tests/KT4PanelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

// The page of one output channel of the T4 processor and its preset page, built from the real
// parameter model and from models that lack what the pages ask for.
namespace
{
    // Both halves are non-zero and differ (high word 0x34, low word 0x00D0E0F1), so a page that
    // dropped or swapped one of them would fail the device comparisons below.
    constexpr juce::uint64 outputDevice = 0x0000003400D0E0F1ull;
    constexpr int outputChannelPageType = 7;
    constexpr int presetPageType = 14;

    /** A page of the panel, with the panel's entry lookup open to the tests. */
    class T4OutputPage : public KProcessorControlPanelT4
    {
    public:
        // The panel takes the device as two 32-bit words, low word first: 0x00D0E0F1, then
        // 0x00000034. The tests later compare the joined 64-bit value, so this order has to stay.
        T4OutputPage (KControlDSPData* data, int pageType, juce::uint8 channel)
            : KProcessorControlPanelT4 (data, pageType, (juce::uint32) (outputDevice & 0xffffffffu), (juce::uint32) (outputDevice >> 32),
                                        channel)
        {
        }

        /** The key of the parameter that a processor reference names, on the panel's device. */
        juce::uint64 KreferencedKey (const KControlBaseComponent::KChannelLinkContext& reference) const
        {
            // The braces fill the lookup key by position: side, block type, block index, parameter
            // number, channel, aux. Swapping two of them would still compile and look up another
            // parameter. The casts are there because brace initialisation refuses narrowing
            // conversions.
            auto* entry = kfindDSPEntry ({ (int) reference.side, (int) reference.blockType, reference.blockIndex,
                                           (int) reference.parameterNumber, reference.channel, reference.aux });
            // A reference that matches no entry gives 0 instead of dereferencing null, so the
            // caller sees a failed comparison of keys and not a crash.
            return entry != nullptr ? entry->KcreateParameterIDForDevice (KgetDeviceID())->KgetParameterKey() : 0;
        }
    };

    // The data pointer may be null: the preset page is also tested with no control data at all.
    // The page does not take the model over; the caller keeps it alive.
    std::unique_ptr<T4OutputPage> makeOutputPage (KControlDSPData* data, int pageType, juce::uint8 channel)
    {
        return std::make_unique<T4OutputPage> (data, pageType, channel);
    }

    /** The controls of a page, in making order. */
    juce::Array<KControlBaseComponent*> outputControlsOf (const KProcessorControlPanelT4& panel)
    {
        // The panel's item list mixes labels and controls. The cast leaves out whatever is not a
        // control, and the order of the rest is unchanged.
        juce::Array<KControlBaseComponent*> controls;
        for (auto* item : panel.KgetItems())
            if (auto* control = dynamic_cast<KControlBaseComponent*> (item))
                controls.add (control);
        return controls;
    }

    /** The control placed at that rectangle, or null. */
    KControlBaseComponent* outputControlAt (const KProcessorControlPanelT4& panel, juce::Rectangle<int> bounds)
    {
        // All four values must match exactly, so a control that moved or was resized by one pixel
        // counts as absent. Where two controls share a rectangle, the one made first is returned.
        for (auto* control : outputControlsOf (panel))
            if (juce::Rectangle<int> (control->KgetX(), control->KgetY(), control->KgetWidth(), control->KgetHeight()) == bounds)
                return control;
        return nullptr;
    }

    /** The compiled-in parameter document of the processor. */
    juce::String realT4Document()
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (KControlDSPData::kConfigurationResource, size);
        // A resource that is not found gives an empty string. The cutting helpers below then find
        // no markers and return empty too, which the tests assert against before they build a
        // model.
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    /** The real document without the first element of the output side that begins with the
        opening text; empty when there is none. */
    juce::String realT4DocumentWithout (const juce::String& opening)
    {
        const auto document = realT4Document();
        const int outputs = document.indexOf ("<OUTPUTS>");
        // The search starts at the output marker, so an element with the same opening earlier in
        // the document is left alone. With no marker the search runs from the beginning, which is
        // why both positions are checked before either is used.
        const int start = document.indexOf (outputs, opening);
        if (outputs < 0 || start < 0)
            return {};
        // The element name is the opening text without its bracket, up to the first space or
        // closing bracket: <HIGH_SHELF INDEX="0"> gives HIGH_SHELF. An opening with neither, such
        // as <SPEAKER_CH_NAME, is taken whole, because JUCE returns the full string when the
        // delimiter is missing.
        const auto tag = opening.substring (1).upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (">", false, false);
        // Takes the first closing tag after the start, so this works for elements that hold no
        // nested element of the same name.
        const int end = document.indexOf (start, "</" + tag + ">");
        // The 3 counts the characters "</" and ">" around the name. For HIGH_SHELF, 10 letters,
        // the text resumes 13 characters after the start of the closing tag.
        return end < 0 ? juce::String() : document.substring (0, start) + document.substring (end + tag.length() + 3);
    }

    /** The real document with no output channels: no output blocks and an output count of 0. */
    juce::String realT4DocumentWithoutOutputs()
    {
        const auto document = realT4Document();
        const int start = document.indexOf ("<OUTPUTS>");
        const int end = document.indexOf ("</OUTPUTS>");
        if (start < 0 || end < 0)
            return {};
        // The 10 is the length of the closing tag, so nothing of it is left behind the empty
        // element. The count attribute has to change together with the blocks, or the model would
        // still announce eight outputs. If either marker is missing the result is empty, as above.
        return (document.substring (0, start) + "<OUTPUTS/>" + document.substring (end + 10))
            .replace ("OUT_NUM=\"8\"", "OUT_NUM=\"0\"");
    }

    /** An item of the page's dump as the layout shows it: class, object ID, bounds, colours,
        text or style, and for a control the block it is bound to and its processor reference. */
    juce::String outputItemLayoutOf (const juce::String& dumped)
    {
        // Only the lines of controls carry parameter IDs. A label's line has no such part and is
        // already in its final form.
        if (! dumped.contains (" ids "))
            return dumped;
        // Turns the long dump line into something that does not depend on key values: the part
        // before the IDs, then the block found for the binding, then the reference.
        auto line = dumped.upToFirstOccurrenceOf (" ids ", false, false);
        if (dumped.contains (" side "))
            line << " ->" << dumped.fromFirstOccurrenceOf (" side 1", false, false).upToFirstOccurrenceOf (" code", false, false);
        else
            line << " -> unbound";
        auto reference = juce::StringArray::fromTokens (dumped.fromLastOccurrenceOf (" reference ", false, false), " ", "");
        reference.remove (0); // the device: every control names the panel's
        return line + " ref " + reference.joinIntoString (" ");
    }

    // The dump also lists views, button lists and button slots. Leaving those lines out makes line
    // i of the result describe item i of the page, which the test with missing blocks relies on.
    juce::StringArray outputItemLayout (const KProcessorControlPanelT4& panel)
    {
        juce::StringArray lines;
        for (const auto& line : KTest::KdumpT4Page (panel))
            if (! line.startsWith ("view ") && ! line.startsWith ("list ") && ! line.startsWith ("slot "))
                lines.add (outputItemLayoutOf (line));
        return lines;
    }

    /** Records every action it is told. */
    class OutputActionRecorder : public KProcessorPanelActionListener
    {
    public:
        void KprocessorPanelAction (juce::int32 action, juce::int32 side, juce::uint8 index) override
        {
            // One line for each call, with the three numbers separated by spaces, so a test can
            // compare both the number of calls and their contents with a single string array.
            heard.add (juce::String (action) + " " + juce::String (side) + " " + juce::String ((int) index));
        }

        juce::StringArray heard;
    };

    // The members are built in the order they are declared and destroyed in reverse, so the core
    // objects and the proxies exist before the model and outlast it. Keep the model last.
    class ProcessorControlPanelT4OutputPagesTest : public ::testing::Test
    {
    protected:
        ProcessorControlPanelT4OutputPagesTest()
        {
            // The constructor body runs after the members are built and before the test body, so
            // the registrations are in place by the time a test makes its first page.
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies proxies;
        KControlDSPData real;
    };
}

//==============================================================================
TEST_F (ProcessorControlPanelT4OutputPagesTest, TheOutputChannelPageOfTheRealModelPlacesEveryItem)
{
    // Labels, then each control with the block the model finds it bound to and its reference
    // (side, block, index, code, channel, band), in making order.
    const juce::String expected = R"page(label 112100 @10,280,60,50 colours DarkGrey/White/White text "Gain"
dial 112002 @70,280,120,50 colours DarkGrey/White/White style 10 -> block 0 index 0 ref 1 0 0 0 3 0
label 112100 @10,330,60,50 colours DarkGrey/White/White text "Delay"
dial 112000 @70,330,120,50 colours DarkGrey/White/White style 10 -> block 3 index 0 ref 1 3 0 0 3 0
label 112100 @10,380,60,30 colours DarkGrey/White/White text "Mute"
button 112005 @70,380,120,30 colours Red/White/white style 10 off Grey texts ""/"" -> block 1 index 0 ref 1 1 0 0 3 0
label 112100 @200,280,530,20 colours DarkGrey/White/White text "Magic Settings"
label 112100 @200,320,60,50 colours DarkGrey/White/White text "Level"
label 112100 @200,370,60,50 colours DarkGrey/White/White text "Freq"
label 112100 @200,420,60,50 colours DarkGrey/White/White text "BW(Oct)"
label 112100 @200,470,60,20 colours DarkGrey/White/White text "Bypass"
label 112100 @260,300,100,20 colours DarkGrey/White/White text "HighHelf-A"
label 112100 @360,300,100,20 colours DarkGrey/White/White text "HighHelf-B"
dial 112001 @260,320,100,50 colours DarkGrey/White/White style 10 -> block 5 index 0 ref 1 5 0 0 3 0
dial 112000 @260,370,100,50 colours DarkGrey/White/White style 10 -> block 5 index 0 ref 1 5 0 1 3 0
dial 112000 @260,420,100,50 colours DarkGrey/White/White style 10 -> block 5 index 0 ref 1 5 0 2 3 0
button 112005 @260,470,100,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 5 index 0 ref 1 5 0 61 3 0
dial 112001 @360,320,100,50 colours DarkGrey/White/White style 10 -> block 5 index 1 ref 1 5 1 0 3 0
dial 112000 @360,370,100,50 colours DarkGrey/White/White style 10 -> block 5 index 1 ref 1 5 1 1 3 0
dial 112000 @360,420,100,50 colours DarkGrey/White/White style 10 -> block 5 index 1 ref 1 5 1 2 3 0
button 112005 @360,470,100,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 5 index 1 ref 1 5 1 61 3 0
label 112100 @470,320,60,50 colours DarkGrey/White/White text "Freq"
label 112100 @470,370,60,50 colours DarkGrey/White/White text "BW(Oct)"
label 112100 @470,420,60,20 colours DarkGrey/White/White text "Bypass"
label 112100 @530,300,100,20 colours DarkGrey/White/White text "All Pass-A"
label 112100 @630,300,100,20 colours DarkGrey/White/White text "All Pass-B"
dial 112000 @530,320,100,50 colours DarkGrey/White/White style 10 -> block 15 index 0 ref 1 15 0 0 3 0
dial 112000 @530,370,100,50 colours DarkGrey/White/White style 10 -> block 15 index 0 ref 1 15 0 1 3 0
button 112005 @530,420,100,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 15 index 0 ref 1 15 0 2 3 0
dial 112000 @630,320,100,50 colours DarkGrey/White/White style 10 -> block 15 index 1 ref 1 15 1 0 3 0
dial 112000 @630,370,100,50 colours DarkGrey/White/White style 10 -> block 15 index 1 ref 1 15 1 1 3 0
button 112005 @630,420,100,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 15 index 1 ref 1 15 1 2 3 0
label 112100 @10,500,660,20 colours DarkGrey/White/White text "System Settings"
button 112005 @10,520,60,20 colours Red/White/white style 10 off Grey texts "Bypass"/"Bypass" -> block 6 index 0 ref 1 6 0 61 3 0
label 112100 @10,540,60,20 colours DarkGrey/White/White text "Band"
label 112100 @10,560,60,110 colours DarkGrey/White/White text "Level"
label 112100 @10,670,60,80 colours DarkGrey/White/White text "Freq"
label 112100 @10,750,60,80 colours DarkGrey/White/White text "BW(Oct)"
label 112100 @10,830,60,20 colours DarkGrey/White/White text "Bypass"
label 112100 @70,520,240,20 colours DarkGrey/White/White text "PEQ"
label 112100 @70,540,60,20 colours DarkGrey/White/White text "1"
dial 112001 @70,560,60,110 colours DarkGrey/White/White style 9 -> block 6 index 0 ref 1 6 0 0 3 0
dial 112000 @70,670,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 1 3 0
dial 112000 @70,750,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 2 3 0
button 112005 @70,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 6 index 0 ref 1 6 0 3 3 0
label 112100 @130,540,60,20 colours DarkGrey/White/White text "2"
dial 112001 @130,560,60,110 colours DarkGrey/White/White style 9 -> block 6 index 0 ref 1 6 0 0 3 1
dial 112000 @130,670,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 1 3 1
dial 112000 @130,750,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 2 3 1
button 112005 @130,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 6 index 0 ref 1 6 0 3 3 1
label 112100 @190,540,60,20 colours DarkGrey/White/White text "3"
dial 112001 @190,560,60,110 colours DarkGrey/White/White style 9 -> block 6 index 0 ref 1 6 0 0 3 2
dial 112000 @190,670,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 1 3 2
dial 112000 @190,750,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 2 3 2
button 112005 @190,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 6 index 0 ref 1 6 0 3 3 2
label 112100 @250,540,60,20 colours DarkGrey/White/White text "4"
dial 112001 @250,560,60,110 colours DarkGrey/White/White style 9 -> block 6 index 0 ref 1 6 0 0 3 3
dial 112000 @250,670,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 1 3 3
dial 112000 @250,750,60,80 colours DarkGrey/White/White style 1 -> block 6 index 0 ref 1 6 0 2 3 3
button 112005 @250,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 6 index 0 ref 1 6 0 3 3 3
label 112100 @370,560,60,110 colours DarkGrey/White/White text "Level"
label 112100 @370,670,60,80 colours DarkGrey/White/White text "Freq"
label 112100 @370,750,60,80 colours DarkGrey/White/White text "BW(Oct)"
label 112100 @370,830,60,20 colours DarkGrey/White/White text "Bypass"
label 112100 @430,520,60,40 colours DarkGrey/White/White text "LowShelf-A"
label 112100 @490,520,60,40 colours DarkGrey/White/White text "LowShelf-B"
label 112100 @550,520,60,40 colours DarkGrey/White/White text "HighShelf-A"
label 112100 @610,520,60,40 colours DarkGrey/White/White text "HighShelf-B"
dial 112001 @430,560,60,110 colours DarkGrey/White/White style 9 -> block 4 index 0 ref 1 4 0 0 3 0
dial 112000 @430,670,60,80 colours DarkGrey/White/White style 1 -> block 4 index 0 ref 1 4 0 1 3 0
dial 112000 @430,750,60,80 colours DarkGrey/White/White style 1 -> block 4 index 0 ref 1 4 0 2 3 0
button 112005 @430,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 4 index 0 ref 1 4 0 61 3 0
dial 112001 @490,560,60,110 colours DarkGrey/White/White style 9 -> block 4 index 1 ref 1 4 1 0 3 0
dial 112000 @490,670,60,80 colours DarkGrey/White/White style 1 -> block 4 index 1 ref 1 4 1 1 3 0
dial 112000 @490,750,60,80 colours DarkGrey/White/White style 1 -> block 4 index 1 ref 1 4 1 2 3 0
button 112005 @490,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 4 index 1 ref 1 4 1 61 3 0
dial 112001 @550,560,60,110 colours DarkGrey/White/White style 9 -> block 5 index 2 ref 1 5 2 0 3 0
dial 112000 @550,670,60,80 colours DarkGrey/White/White style 1 -> block 5 index 2 ref 1 5 2 1 3 0
dial 112000 @550,750,60,80 colours DarkGrey/White/White style 1 -> block 5 index 2 ref 1 5 2 2 3 0
button 112005 @550,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 5 index 2 ref 1 5 2 61 3 0
dial 112001 @610,560,60,110 colours DarkGrey/White/White style 9 -> block 5 index 3 ref 1 5 3 0 3 0
dial 112000 @610,670,60,80 colours DarkGrey/White/White style 1 -> block 5 index 3 ref 1 5 3 1 3 0
dial 112000 @610,750,60,80 colours DarkGrey/White/White style 1 -> block 5 index 3 ref 1 5 3 2 3 0
button 112005 @610,830,60,20 colours Red/White/white style 10 off Grey texts ""/"" -> block 5 index 3 ref 1 5 3 61 3 0)page";

    // Channel 3 appears in the references as the fifth number. "ref 1 6 0 3 3 2" reads as side 1,
    // block 6, index 0, code 3, channel 3, band 2. A non-zero channel makes a page that ignores
    // its channel argument fail.
    auto page = makeOutputPage (&real, outputChannelPageType, 3);
    // Compares the arrays line by line, so the order in which items are made counts as much as
    // their contents. Adding or moving an item on the page means editing the expected text at the
    // same place.
    EXPECT_EQ (juce::StringArray::fromLines (expected), outputItemLayout (*page));
}

// Checks each binding in two directions: the control's parameter ID is looked up in the model, and
// the control's reference is resolved through the panel. Both must arrive at the same parameter.
TEST_F (ProcessorControlPanelT4OutputPagesTest, EveryControlOfAChannelPageIsBoundToItsOwnChannelAndRecordsItsAddress)
{
    // The first channel, one in the middle and the last of the eight, so that an index that is off
    // by one shows at either end.
    for (const int channel : { 0, 3, 7 })
    {
        SCOPED_TRACE (channel);
        auto page = makeOutputPage (&real, outputChannelPageType, (juce::uint8) channel);
        const auto controls = outputControlsOf (*page);
        // The 50 are gain, delay and mute (3), two high shelves with 4 controls each (8), two
        // all-pass blocks with 3 each (6), the equaliser's bypass (1), four bands with 4 each (16)
        // and four more shelves with 4 each (16).
        EXPECT_EQ (50, controls.size()) << "the real model has every block the page asks for";

        for (auto* control : controls)
        {
            SCOPED_TRACE (juce::String (control->KgetX()) + "," + juce::String (control->KgetY()));
            // Asserted, not just expected: the lines below use the first ID, and with several IDs
            // the one reference could not stand for them all.
            ASSERT_EQ (1, control->KgetNumParameterIDs());
            auto* identifier = control->KgetFirstDSPParameterID();
            ASSERT_NE (nullptr, identifier);
            EXPECT_EQ (outputDevice, identifier->KgetDevicePhysicalID());

            // Both start at -1, a value that none of the comparisons below accepts, so a lookup
            // that left them untouched could not pass for a match.
            int side = -1, blockType = -1;
            juce::uint8 index = 0, boundChannel = 0;
            ASSERT_TRUE (real.KfindParameter (identifier, &side, &blockType, &index, &boundChannel));
            EXPECT_EQ (1, side);
            EXPECT_EQ (channel, boundChannel);

            // The reference names the very parameter the control is bound to, so linked
            // channels follow it.
            const auto& reference = control->KgetChannelLinkContext();
            EXPECT_EQ (outputDevice, reference.deviceID);
            EXPECT_EQ (0, reference.reserved);
            EXPECT_EQ (1, reference.side);
            EXPECT_EQ (blockType, reference.blockType);
            EXPECT_EQ (index, reference.blockIndex);
            EXPECT_EQ (channel, reference.channel);
            // Closes the circle. The reference goes back through the panel's lookup and must give
            // the key of the bound parameter; a reference that finds no entry gives 0.
            EXPECT_EQ (identifier->KgetParameterKey(), page->KreferencedKey (reference));
        }

        const auto& buttons = page->KgetButtonList (KProcessorControlPanelT4::kChannelButtons);
        ASSERT_EQ (8, buttons.size());
        for (int i = 0; i < 8; ++i)
        {
            auto* button = buttons[i];
            EXPECT_EQ ("Ch " + juce::String (i + 1), button->getButtonText());
            // Buttons stand edge to edge: the first starts at x = 60, the eighth at 60 + 60 * 7 =
            // 480 and ends at 540.
            EXPECT_EQ (juce::Rectangle<int> (60 + 60 * i, 10, 60, 30), button->getBounds());
            // Just the button of the page's own channel has the darker colour. As the loop runs
            // over all eight, a page that marks two buttons or none fails as well.
            EXPECT_EQ (i == channel ? juce::Colours::slategrey : juce::Colours::cornflowerblue,
                       button->findColour (juce::TextButton::buttonColourId))
                << "button " << i + 1;
            EXPECT_EQ (juce::Colours::white, button->findColour (juce::TextButton::textColourOffId));
            EXPECT_EQ (juce::Colours::white, button->findColour (juce::TextButton::textColourOnId));
            EXPECT_EQ (page->KgetContentComponent(), button->getParentComponent());
        }
        EXPECT_EQ (page->KgetItems().size(), page->KgetViews().size()) << "every label and control shows";
        // The lowest row of controls ends at 830 + 20 = 850, which leaves 10 pixels below it.
        EXPECT_EQ (juce::Rectangle<int> (0, 0, 830, 860), page->KgetContentComponent()->getBounds());
    }
}

// The four bands share one block, index 0, and differ only in the reference's aux value. This test
// ties that value to the column a control stands in, and the code to its row.
TEST_F (ProcessorControlPanelT4OutputPagesTest, EqualiserControlsCarryTheirBandAndCode)
{
    auto page = makeOutputPage (&real, outputChannelPageType, 2);
    struct Row
    {
        int top, height, code;
    };
    // From top to bottom these are the rows labelled Level, Freq, BW(Oct) and Bypass. The tops
    // follow on from each other: 560 + 110 = 670, 670 + 80 = 750, 750 + 80 = 830.
    const Row rows[] = { { 560, 110, 0 }, { 670, 80, 1 }, { 750, 80, 2 }, { 830, 20, 3 } };
    std::set<juce::uint64> frequencyKeys;
    for (juce::uint8 band = 0; band < 4; ++band)
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (band) + " code " + juce::String (row.code));
            // Bands are columns 60 pixels wide, so bands 0 to 3 start at x = 70, 130, 190 and 250.
            // Asserting that the control exists protects the dereferences that follow.
            auto* control = outputControlAt (*page, { 70 + 60 * band, row.top, 60, row.height });
            ASSERT_NE (nullptr, control);
            const auto& reference = control->KgetChannelLinkContext();
            EXPECT_EQ (K_BLOCK_EQ, reference.blockType);
            EXPECT_EQ (0, reference.blockIndex);
            EXPECT_EQ (row.code, reference.parameterNumber);
            EXPECT_EQ (band, reference.aux);
            EXPECT_EQ (2, reference.channel);
            // Code 1 is the same in all four bands, so the keys can differ only through the band.
            // The set drops duplicates, and a page that bound two bands to one parameter would end
            // up with fewer than four keys.
            if (row.code == 1)
                frequencyKeys.insert (control->KgetFirstDSPParameterID()->KgetParameterKey());
        }
    EXPECT_EQ (4u, frequencyKeys.size()) << "each band's frequency dial drives its own parameter";

    auto* bypass = dynamic_cast<KControlButtonComponent*> (outputControlAt (*page, { 10, 520, 60, 20 }));
    ASSERT_NE (nullptr, bypass);
    // The bypass of the whole block uses code 61 and band 0, while the bypass of a single band
    // uses code 3 with its own band number. Mixing them up would switch the wrong thing.
    EXPECT_EQ (61, bypass->KgetChannelLinkContext().parameterNumber);
    EXPECT_EQ (0, bypass->KgetChannelLinkContext().aux);
    EXPECT_EQ ("Bypass", bypass->KgetOnLabel());
    EXPECT_EQ ("Bypass", bypass->KgetOffLabel());
}

TEST_F (ProcessorControlPanelT4OutputPagesTest, TogglesCarryRedWhenOnAndGreyWhenOff)
{
    auto page = makeOutputPage (&real, outputChannelPageType, 0);
    // One toggle from each group of the page: mute, HighHelf-A, All Pass-B, the whole equaliser,
    // its third band and HighShelf-B. The groups have different sizes, which is why the rectangles
    // are written out.
    const juce::Rectangle<int> toggles[] = { { 70, 380, 120, 30 }, { 260, 470, 100, 20 }, { 630, 420, 100, 20 },
                                             { 10, 520, 60, 20 },  { 190, 830, 60, 20 },  { 610, 830, 60, 20 } };
    for (const auto& bounds : toggles)
    {
        SCOPED_TRACE (bounds.toString());
        // The cast of a null pointer is null, so a missing control and a control of another class
        // both stop the test here.
        auto* toggle = dynamic_cast<KControlButtonComponent*> (outputControlAt (*page, bounds));
        ASSERT_NE (nullptr, toggle);
        EXPECT_EQ ("Red", toggle->KgetComponentColour());
        EXPECT_EQ ("Grey", toggle->KgetOffColour());
        EXPECT_EQ ("White", toggle->KgetBorderColour());
        EXPECT_EQ (10, toggle->KgetButtonType());
    }
}

// The expected page is not written out but derived: the dump of the full page is taken and the
// lines of the controls that should vanish are removed. The reduced page must match what is left,
// line for line.
TEST_F (ProcessorControlPanelT4OutputPagesTest, AMissingBlockDropsItsControlsAndTheRestKeepTheirPlaces)
{
    struct Case
    {
        const char* name;
        juce::String document;
        std::function<bool (const juce::String&)> dropped; // the items of the whole page it lacks
    };
    // The predicates look at the layout text of the full page. The arrow in the pattern matters:
    // "-> block 5" cannot match a line with block 15. The cases remove 4, 3, 17 and 50 controls.
    // Labels carry no arrow and therefore stay in each case.
    const Case cases[] = {
        { "no HIGH_SHELF 0", realT4DocumentWithout ("<HIGH_SHELF INDEX=\"0\">"),
          [] (const juce::String& item) { return item.contains ("-> block 5 index 0"); } },
        { "no ALLPASS 1", realT4DocumentWithout ("<ALLPASS INDEX=\"1\">"),
          [] (const juce::String& item) { return item.contains ("-> block 15 index 1"); } },
        { "no EQ 0", realT4DocumentWithout ("<EQ INDEX=\"0\">"),
          [] (const juce::String& item) { return item.contains ("-> block 6 index 0"); } },
        { "no output channels", realT4DocumentWithoutOutputs(), [] (const juce::String& item) { return item.contains (" -> "); } },
    };

    // The full page shows the same channel as the reduced ones; with another channel the
    // references and keys in the dump would differ for reasons unrelated to the cut.
    auto whole = makeOutputPage (&real, outputChannelPageType, 3);
    const auto wholeItems = outputItemLayout (*whole);
    const auto wholeDump = KTest::KdumpT4Page (*whole);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cutting helpers return an empty text when they find nothing to cut. Without this
        // stop the test would go on with an empty document instead of the intended one.
        ASSERT_TRUE (c.document.isNotEmpty());
        KControlDSPData lacking (c.document, c.name);
        auto page = makeOutputPage (&lacking, outputChannelPageType, 3);

        // Each item has its view at the same position of the view list: both go together.
        juce::StringArray expected, keptViews;
        const int itemCount = wholeItems.size();
        int removed = 0;
        for (int i = 0; i < itemCount; ++i)
        {
            // The decision is made on the layout line, which has the arrow, but the line kept
            // comes from the full dump, so keys and IDs are compared too. Both have the same index
            // for the same item.
            if (c.dropped (wholeItems[i]))
            {
                ++removed;
                continue;
            }
            expected.add (wholeDump[i]);
            keptViews.add (wholeDump[itemCount + i]);
        }
        expected.addArray (keptViews);
        expected.addArray (wholeDump, 2 * itemCount);
        // Guards the test itself: if a pattern stopped matching after a change to the dump's
        // wording, nothing would be removed and the case would no longer describe a missing block.
        EXPECT_GT (removed, 0);

        auto dump = KTest::KdumpT4Page (*page);
        EXPECT_EQ (expected, dump) << dump.joinIntoString ("\n");
        EXPECT_TRUE (outputItemLayout (*page).contains ("label 112100 @260,300,100,20 colours DarkGrey/White/White text \"HighHelf-A\""));
        // The content keeps its full size even with no controls left, since the remaining items do
        // not move up.
        EXPECT_EQ (juce::Rectangle<int> (0, 0, 830, 860), page->KgetContentComponent()->getBounds());
    }
}

// The page shows channel index 5 and the click goes to another channel's button, so the index
// reported must come from the button and not from the page.
TEST_F (ProcessorControlPanelT4OutputPagesTest, ChannelButtonClicksReachTheEditor)
{
    auto page = makeOutputPage (&real, outputChannelPageType, 5);
    page->setSize (830, 300);
    OutputActionRecorder editor;
    page->KaddActionListener (&editor);

    KTest::KOnDesktop shown (*page);
    page->setVisible (true);
    auto* second = page->KgetButtonList (KProcessorControlPanelT4::kChannelButtons)[1];
    KTest::Kclick (*second, second->getLocalBounds().getCentre());
    // Action 0, side 1, channel index 1, counted from zero. Comparing the whole array also proves
    // that one click is reported once.
    EXPECT_EQ (juce::StringArray ({ "0 1 1" }), editor.heard) << "the page of output channel 2";
}

//==============================================================================
TEST_F (ProcessorControlPanelT4OutputPagesTest, ThePresetPageShowsTheNameTheProcessorKeepsForEachChannel)
{
    auto page = makeOutputPage (&real, presetPageType, 0);

    struct Slot
    {
        int slot;
        const char* text;
        juce::Rectangle<int> bounds;
    };
    for (const auto& s : { Slot { KProcessorControlPanelT4::kImportSpeakerParametersSlot, "Import Speaker Parameters", { 50, 50, 180, 30 } },
                           Slot { KProcessorControlPanelT4::kImportPresetSlot, "Import Preset", { 50, 90, 180, 30 } },
                           Slot { KProcessorControlPanelT4::kSavePresetSlot, "Save Preset", { 50, 130, 180, 30 } } })
    {
        auto* button = page->KgetSingleButton (s.slot);
        ASSERT_NE (nullptr, button) << s.text;
        EXPECT_EQ (juce::String (s.text), button->getButtonText());
        EXPECT_EQ (s.bounds, button->getBounds());
        EXPECT_EQ (juce::Colours::slategrey, button->findColour (juce::TextButton::buttonColourId));
        EXPECT_EQ (juce::Colours::white, button->findColour (juce::TextButton::textColourOffId));
        EXPECT_EQ (page->KgetContentComponent(), button->getParentComponent());
    }

    // The item list of this page holds labels only. The name boxes are kept in a list of their
    // own, which is why none of them appears among these lines.
    auto expectedItems = juce::StringArray ({ "label 112100 @50,190,200,20 colours TransparentBlack/TransparentBlack/White text "
                                              "\"Speaker parameter information: \"" });
    for (int i = 0; i < 8; ++i)
        expectedItems.add ("label 112100 @70," + juce::String (230 + 30 * i) + ",50,20 colours TransparentBlack/TransparentBlack/White text \"Ch "
                           + juce::String (i + 1) + ":\"");
    EXPECT_EQ (expectedItems, outputItemLayout (*page));

    // Fetches the name block straight from the model, so that the keys expected below come from
    // the model's own entries and not from the page under test.
    auto* names = dynamic_cast<KParameterCtlChName*> (real.KgetParameter (1, K_BLOCK_SPEAKER_CH_NAME, 0));
    ASSERT_NE (nullptr, names);
    ASSERT_EQ (8, page->KgetNameBoxes().size());
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto* box = page->KgetNameBoxes()[i];
        auto* control = box->KgetControl();
        ASSERT_NE (nullptr, control);
        EXPECT_TRUE (control->KisNonControllable());
        EXPECT_EQ (4, control->KgetValueType());
        EXPECT_EQ (3, control->KgetHexConversion());
        EXPECT_EQ ("TransparentBlack", control->KgetComponentColour());
        EXPECT_EQ ("TransparentBlack", control->KgetBorderColour());
        EXPECT_EQ ("White", control->KgetTextColour());
        // Name boxes start at x = 130 and share their y with the channel labels: 230 for the first
        // row, 230 + 30 * 7 = 440 for the last.
        EXPECT_EQ (juce::Rectangle<int> (130, 230 + 30 * i, 300, 20),
                   juce::Rectangle<int> (control->KgetX(), control->KgetY(), control->KgetWidth(), control->KgetHeight()));

        auto* entry = names->KgetDSPData ((juce::uint8) i, true);
        ASSERT_NE (nullptr, entry);
        ASSERT_EQ (1, control->KgetNumParameterIDs());
        // The key is made for the full device ID and the entry of row i, so a box bound to another
        // channel's name or to another device fails here.
        EXPECT_EQ (entry->KcreateParameterIDForDevice (outputDevice)->KgetParameterKey(),
                   control->KgetFirstDSPParameterID()->KgetParameterKey())
            << "the channel's read-write name on the panel's device";
        // A device ID of 0 marks a reference that was not filled in, unlike the controls of the
        // channel page, whose references hold the panel's device.
        EXPECT_EQ (0u, control->KgetChannelLinkContext().deviceID) << "names do not follow the device links";

        auto* view = box->KgetView();
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (page->KgetContentComponent(), view->getParentComponent());
        EXPECT_TRUE (view->isVisible());
        EXPECT_EQ (juce::Rectangle<int> (130, 230 + 30 * i, 300, 20), view->getBounds());
        EXPECT_EQ (1, view->KgetDisplayMode());
        EXPECT_EQ (juce::Justification::centredLeft, view->KgetLabel().getJustificationType().getFlags());
    }
    // The height follows the number of rows: 260 + 30 * 8 = 500.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 600, 500), page->KgetContentComponent()->getBounds());
}

// Rows and boxes depend on different things: a row comes from the model's output count, a box from
// a name entry found for that channel. The cases take away one, the other or the whole model.
TEST_F (ProcessorControlPanelT4OutputPagesTest, ThePresetPageHasARowPerOutputChannelAndABoxPerNameItFinds)
{
    struct Case
    {
        const char* name;
        juce::String document; // empty: no control data
        int rows;
        int boxes;
    };
    // Channels are counted from zero, so cutting 6 and 7 leaves names for the first six. The
    // replacement needs the exact element text and does nothing if the document spells it
    // differently; the check for an unchanged document and the count of six boxes catch that.
    const auto lastTwoNamesCut = realT4Document().replace (
        "<DSP_CONTROL CH=\"6\" PEM_PROC_T=\"1\" DSP_TYPE=\"1\" MN=\"BSTORE_C\" MID=\"373\" DEVICE_PERM_ID=\"65534\" MT=\"5\" C=\"255\" A=\"0\" P=\"2\" RW=\"TRUE\"/>", "")
        .replace ("<DSP_CONTROL CH=\"7\" PEM_PROC_T=\"1\" DSP_TYPE=\"1\" MN=\"BSTORE_C\" MID=\"374\" DEVICE_PERM_ID=\"65534\" MT=\"5\" C=\"255\" A=\"0\" P=\"2\" RW=\"TRUE\"/>", "");
    const Case cases[] = {
        { "no channel names", realT4DocumentWithout ("<SPEAKER_CH_NAME"), 8, 0 },
        { "names of six channels", lastTwoNamesCut, 8, 6 },
        { "no output channels", realT4DocumentWithoutOutputs(), 0, 0 },
        { "no control data", {}, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An empty text is wanted in the last case alone; elsewhere it means that a cut failed.
        // The name is wrapped in a string so that the texts are compared, not two pointers.
        ASSERT_TRUE (c.document.isNotEmpty() || juce::String (c.name) == "no control data");
        ASSERT_NE (realT4Document(), c.document);
        // Declared before the page, so it is destroyed after it. It stays null for the case
        // without control data, and the page gets that null.
        std::unique_ptr<KControlDSPData> data;
        if (c.document.isNotEmpty())
            data = std::make_unique<KControlDSPData> (c.document, c.name);
        auto page = makeOutputPage (data.get(), presetPageType, 0);

        EXPECT_EQ (1 + c.rows, page->KgetItems().size()) << "the heading and one label per channel";
        EXPECT_EQ (c.boxes, page->KgetNameBoxes().size());
        // The boxes found fill the rows from the top, and the rows after the last box keep just
        // their labels.
        for (int i = 0; i < c.boxes; ++i)
            EXPECT_EQ (230 + 30 * i, page->KgetNameBoxes()[i]->KgetView()->getY());
        // The three buttons do not depend on the model and are present even without one.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_NE (nullptr, page->KgetSingleButton (slot));
        // Three buttons, the heading, the labels and the boxes: nothing else is on the page.
        EXPECT_EQ (3 + 1 + c.rows + c.boxes, page->KgetContentComponent()->getNumChildComponents());
        // With eight rows the content is 500 high, with none 260. Missing names do not shorten it,
        // because the rows stay.
        EXPECT_EQ (juce::Rectangle<int> (0, 0, 600, 260 + 30 * c.rows), page->KgetContentComponent()->getBounds());
    }
}

// Covers the case where the constructor registered under the view's class name delivers an object
// of another class: the box must end up with no view, yet keep its control and binding.
TEST_F (ProcessorControlPanelT4OutputPagesTest, ANameBoxWhoseViewIsOfAnotherClassShowsNothing)
{
    // The factory answers the name box's view with a plain text box view, which would show the
    // name's bytes in another way.
    KTest::KScopedConstructor otherViews ("KGUIControlCTLTextBoxComponent", [] (void* extra) -> std::unique_ptr<KBaseObject> {
        // The pointer arrives as void*, which may only be cast back to the type it was made from.
        // Hence two steps: first to the base object, then a checked cast to the component.
        return std::make_unique<KGUIControlTextBoxComponent> (dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra)));
    });
    // The page is made while the replacement constructor is in scope. Made before it, the boxes
    // would already have their usual views.
    auto page = makeOutputPage (&real, presetPageType, 0);

    ASSERT_EQ (8, page->KgetNameBoxes().size());
    for (auto* box : page->KgetNameBoxes())
    {
        EXPECT_EQ (nullptr, box->KgetView());
        ASSERT_NE (nullptr, box->KgetControl());
        EXPECT_EQ (1, box->KgetControl()->KgetNumParameterIDs()) << "the box is still bound";
    }
    // Three buttons, one heading and eight labels make 12 children; with the eight views there
    // would be 20. The rejected views must not be left behind in the content.
    EXPECT_EQ (3 + 1 + 8, page->KgetContentComponent()->getNumChildComponents()) << "buttons, heading and channel labels only";
}

//==============================================================================
TEST_F (ProcessorControlPanelT4OutputPagesTest, WritesSnapshotsOfTheFirstOutputChannelAndThePresetPage)
{
    struct Shot
    {
        int pageType;
        const char* name;
        int width, height;
    };
    /** The editor's background behind a page, which paints none of its own. */
    struct EditorBackdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF505050)); }
    };

    // Each picture is 10 pixels wider and higher than the page's content, 830 by 860 and 600 by
    // 500, so the lower and right edges can be seen.
    for (const auto& shot : { Shot { outputChannelPageType, "t4 output channel 1", 840, 870 }, Shot { presetPageType, "t4 preset page", 610, 510 } })
    {
        auto page = makeOutputPage (&real, shot.pageType, 0);
        EditorBackdrop backdrop;
        backdrop.setSize (shot.width, shot.height);
        backdrop.addAndMakeVisible (*page);
        page->setBounds (backdrop.getLocalBounds());
        page->KsetPageVisible (true);
        EXPECT_TRUE (KTest::KwriteSnapshot (backdrop, shot.name).existsAsFile()) << shot.name;
        // The backdrop does not own the page, which belongs to the unique pointer. Taking it out
        // first means that neither refers to the other when both are destroyed at the end of the
        // pass.
        backdrop.removeChildComponent (page.get());
    }
}
