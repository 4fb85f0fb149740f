/*
 * Checks how a title bar and a tab bar place their parts and report user input to listeners. The
 * title bar tests share a fixture whose two recorders write into one log, so a single list shows
 * both what was reported and in which order the listeners were called. Several tests walk a table
 * of cases on the same bar, so state left by one row carries into the next. Tests of mouse input
 * first put the component on the desktop, and reports that may be posted are delivered before the
 * log is judged.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KTabSelectionTitleBar.h"
#include "ui/widgets/KTitleBar.h"
#include "ui/widgets/tests/TitleBarRecorder.h"

#include <gtest/gtest.h>

namespace
{
    /** A recorder that takes itself off the bar the first time it is called. */
    class LeavingTitleBarRecorder : public TitleBarRecorder
    {
    public:
        LeavingTitleBarRecorder (KTitleBar& b, juce::StringArray& sharedLog) : TitleBarRecorder ("leaving", sharedLog), bar (b) {}

        void KtitleBarSelected() override
        {
            // Records first, then leaves, so the log proves the call arrived. The removal happens
            // while the bar is still going through its listeners for this event.
            TitleBarRecorder::KtitleBarSelected();
            bar.KremoveListener (this);
        }

    private:
        KTitleBar& bar;
    };

    // Starts each test with a 300 by 20 bar that has two listeners and no zoom slider yet. "first"
    // is added before "second", which is why "second" leads in the expected logs.
    class PlainTitleBar : public ::testing::Test
    {
    protected:
        PlainTitleBar()
        {
            bar.setSize (300, 20);
            bar.KaddListener (&first);
            bar.KaddListener (&second);
        }

        // The member order matters. This is built first and destroyed last, so it encloses the
        // life of the bar and the recorders.
        KTest::KScopedProcessStateReset stateReset;
        juce::StringArray log;
        // The recorders are built with the log, so the log is declared above them. The bar is
        // declared below them and is destroyed first, while the listeners it was given still
        // exist.
        TitleBarRecorder first { "first", log };
        TitleBarRecorder second { "second", log };
        KTitleBar bar;
    };

    /** Records each tab choice as "<index> <name>". */
    class TabChoiceRecorder : public KTabSelectionTitleBarListener
    {
    public:
        void KtabSelectionChanged (int tabIndex, const juce::String& tabName) override { choices.add (juce::String (tabIndex) + " " + tabName); }
        juce::StringArray choices;
    };
}

TEST_F (PlainTitleBar, ZoomValuesAreClampedAndNeverReportedAsTheUsersMove)
{
    struct Case
    {
        double given;
        double stored;
    };
    // The range kept is 0.3 to 1.0: 0.1 and -5.0 both end at 0.3, 1.7 ends at 1.0, and values
    // inside the range or on its lower limit pass unchanged.
    const Case cases[] = { { 0.1, 0.3 }, { 1.7, 1.0 }, { 0.55, 0.55 }, { 0.3, 0.3 }, { -5.0, 0.3 } };

    bar.KsetZoomValue (0.6);
    EXPECT_DOUBLE_EQ (0.6, bar.KgetZoomValue()) << "stored also before the slider is made";
    EXPECT_EQ (nullptr, bar.KgetZoomSlider());

    // Making the slider replaces the 0.6 stored above with 1.0, so a zoom that should last has to
    // be set after this call.
    bar.KshowZoomSlider();
    ASSERT_NE (nullptr, bar.KgetZoomSlider());
    EXPECT_DOUBLE_EQ (1.0, bar.KgetZoomValue()) << "a new slider starts at 1.0";
    EXPECT_DOUBLE_EQ (1.0, bar.KgetZoomSlider()->getValue());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        bar.KsetZoomValue (c.given);
        EXPECT_DOUBLE_EQ (c.stored, bar.KgetZoomValue());
        EXPECT_DOUBLE_EQ (c.stored, bar.KgetZoomSlider()->getValue());
    }
    // An empty log means little while a change message may still be queued, so the queue is
    // emptied before the check.
    ASSERT_TRUE (deliverPostedTitleBarMessages());
    EXPECT_EQ (juce::StringArray(), log) << "neither making the slider nor setting the zoom is reported, not even later";

    // The user's move is reported, with the value it left.
    bar.KgetZoomSlider()->setValue (0.8, juce::sendNotificationSync);
    // The synchronous notification reaches the listeners before setValue returns, so no messages
    // need delivering here.
    EXPECT_EQ (juce::StringArray ({ "second: zoom 0.80", "first: zoom 0.80" }), log);
    EXPECT_DOUBLE_EQ (0.8, bar.KgetZoomValue());
}

TEST_F (PlainTitleBar, ButtonsLineUpFromTheRightEdgeAndTheSliderTakesWhatIsLeft)
{
    struct Case
    {
        int width;
        int closeX;
        int maximiseX;
        juce::Rectangle<int> slider;
    };
    // Buttons are 13 wide and step 14 from the right: at width 300, close is at 300 - 14 = 286 and
    // maximise at 272. The slider ends one pixel before the leftmost button, so it starts at 271 -
    // 70 = 201. At width 130 that start would be 101 - 70 = 31, so it is held at 40 and the width
    // drops to 101 - 40 = 61.
    const Case cases[] = {
        { 300, 286, 272, { 201, 1, 70, 10 } },
        { 130, 116, 102, { 40, 1, 61, 10 } },
        { 139, 125, 111, { 40, 1, 70, 10 } },   // the narrowest bar that keeps the full slider
        { 138, 124, 110, { 40, 1, 69, 10 } },   // one narrower: the slider shrinks from the left edge 40
        { 50, 36, 22, { 40, 1, 0, 10 } },       // no room at all: an empty slider, never a negative width
    };

    bar.KshowButton (KTitleBar::kCloseButton);
    bar.KshowButton (KTitleBar::kMaximizeButton);
    bar.KshowZoomSlider();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        bar.setSize (c.width, 20);
        bar.KlayoutTitleBar();
        EXPECT_EQ (juce::Rectangle<int> (c.closeX, 1, 13, 13), bar.KgetButton (KTitleBar::kCloseButton)->getBounds());
        EXPECT_EQ (juce::Rectangle<int> (c.maximiseX, 1, 13, 13), bar.KgetButton (KTitleBar::kMaximizeButton)->getBounds());
        EXPECT_EQ (c.slider, bar.KgetZoomSlider()->getBounds());
    }

    // A hidden button gives up its place at the next layout; a hidden slider is not moved.
    bar.setSize (300, 20);
    // The resize has to come before the hiding. The last case left the slider at x 40, and the
    // resize puts it back at 201 while the close button still holds its place. Were the slider
    // still visible in the layout below, it would go to 285 - 70 = 215.
    bar.KhideButton (KTitleBar::kCloseButton);
    bar.KhideZoomSlider();
    bar.KlayoutTitleBar();
    EXPECT_EQ (286, bar.KgetButton (KTitleBar::kMaximizeButton)->getX());
    EXPECT_EQ (201, bar.KgetZoomSlider()->getX());
    EXPECT_FALSE (bar.KgetZoomSlider()->isVisible());
}

TEST_F (PlainTitleBar, TheTitleEndsBeforeTheSliderAndTheButtons)
{
    struct Case
    {
        const char* what;
        int width;
        bool slider;
        juce::Rectangle<int> title;
    };
    // The title starts at 10 and stops 4 pixels before whatever comes next, up to 400 wide. At
    // width 300 the slider starts at 201, giving 201 - 4 - 10 = 187; without it the maximise
    // button at 272 gives 258. At width 20 the maximise button would lie at -8, so the width is
    // held at 0.
    const Case cases[] = {
        { "wide: the full 400 pixels", 600, true, { 10, 0, 400, 20 } },
        { "a child panel of the start size: up to the slider", 300, true, { 10, 0, 187, 20 } },
        { "no slider: up to the maximise button", 300, false, { 10, 0, 258, 20 } },
        { "the slider at its leftmost place", 130, true, { 10, 0, 26, 20 } },
        { "no room", 20, false, { 10, 0, 0, 20 } },
    };

    bar.KsetTitle ("Conference Centre Main Hall Processor");
    bar.KshowButton (KTitleBar::kCloseButton);
    bar.KshowButton (KTitleBar::kMaximizeButton);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The slider is set both ways in each row, because the previous row may have left it shown
        // or hidden.
        if (c.slider)
            bar.KshowZoomSlider();
        else
            bar.KhideZoomSlider();
        bar.setSize (c.width, 20);
        bar.KlayoutTitleBar();
        EXPECT_EQ (c.title, bar.KgetTitleArea());
    }
}

TEST_F (PlainTitleBar, ShowingMakesTheButtonsOfTheTableOnceAndOnlyThose)
{
    struct Case
    {
        int id;
        bool made;
        int tooltipRow;     // -1: none
    };
    // The rows cover both ends of the ID range, with -1 and 14 just outside it, and the gap at 11
    // and 12, where asking for a button must leave none behind.
    const Case cases[] = {
        { 0, true, 37 },  { 1, true, 17 },  { 2, true, -1 },  { 3, true, -1 },  { 4, true, 21 },
        { 5, true, 22 },  { 6, true, 18 },  { 7, true, 19 },  { 8, true, 38 },  { 9, true, 40 },
        { 10, true, 39 }, { 11, false, -1 }, { 12, false, -1 }, { 13, true, 41 }, { -1, false, -1 }, { 14, false, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        bar.KshowButton (c.id);
        auto* button = bar.KgetButton (c.id);
        // This stops the test on a mismatch, since the pointer is used below for the rows that
        // expect a button.
        ASSERT_EQ (c.made, button != nullptr);
        if (! c.made)
            continue;
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (&bar, button->getParentComponent());
        EXPECT_EQ (juce::Rectangle<int> (0, 0, 13, 13), button->getBounds()) << "placed by the next layout only";
        EXPECT_EQ (c.tooltipRow < 0 ? juce::String() : KUtility::KgetLocalizedShortText (c.tooltipRow), button->getTooltip());

        bar.KhideButton (c.id);
        EXPECT_FALSE (button->isVisible());
        EXPECT_EQ (&bar, button->getParentComponent()) << "hiding keeps the button";
        bar.KshowButton (c.id);
        EXPECT_EQ (button, bar.KgetButton (c.id)) << "showing again reuses it";
        EXPECT_TRUE (button->isVisible());
    }
    // IDs 0 to 10 and 13 make 12 buttons. Hidden ones still count as children, and a second button
    // made on showing again would raise the number.
    EXPECT_EQ (12, bar.getNumChildComponents()) << "no button for IDs 11 and 12";

    // The loop takes its expected tooltips from the text lookup itself, so these literal texts are
    // what ties a row number to its wording.
    EXPECT_EQ ("Close Window", bar.KgetButton (KTitleBar::kCloseButton)->getTooltip());
    EXPECT_EQ ("Arrange opened windows in Tile mode\n(Available only when opened windows is less than or equal to 4)",
               bar.KgetButton (KTitleBar::kTileButton)->getTooltip());
    EXPECT_EQ (nullptr, KTitleBar::KmakeImageButton ("NoSuchPicture_png", "tip")) << "a missing picture makes no button";
}

TEST_F (PlainTitleBar, PressDragAndReleaseAreReportedInOrderToTheLastAddedFirst)
{
    KTest::KOnDesktop shown (bar);
    ASSERT_FALSE (bar.KisActive());

    KTest::KmouseMove (bar, { 50, 8 });
    KTest::KmouseDown (bar, { 50, 8 });
    EXPECT_EQ (juce::StringArray ({ "second: selected", "first: selected", "second: drag started", "first: drag started" }), log);
    EXPECT_TRUE (bar.KisActive()) << "a press activates the bar";

    log.clear();
    KTest::KmouseDrag (bar, { 62, 5 });
    KTest::KmouseDrag (bar, { 41, 30 });
    KTest::KmouseUp (bar, { 41, 30 });
    // Distances are measured from the press at 50,8 and not from the previous move: 41,30 gives
    // -9,22, where a step from 62,5 would give -21,25.
    EXPECT_EQ (juce::StringArray ({ "second: dragged 12,-3", "first: dragged 12,-3", "second: dragged -9,22", "first: dragged -9,22",
                                    "second: drag ended", "first: drag ended" }),
               log);

    // Only the left button moves the panel.
    log.clear();
    KTest::Kdrag (bar, { 50, 8 }, { 70, 8 }, 2, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (juce::StringArray(), log);
}

TEST_F (PlainTitleBar, AListenerMayLeaveWhileItIsCalled)
{
    // This local is destroyed before the fixture's bar. Leaving during the click is what keeps the
    // bar from holding a pointer to it afterwards.
    LeavingTitleBarRecorder leaving (bar, log);
    bar.KaddListener (&leaving);
    bar.KaddListener (&first);  // already there: ignored
    bar.KaddListener (nullptr);
    KTest::KOnDesktop shown (bar);

    KTest::Kclick (bar, { 50, 8 });
    // "leaving" was added last, so it is called first and then misses the drag calls. The
    // listeners after it are neither skipped nor called twice, and adding "first" again changes
    // neither its place nor its count. A click without movement still starts and ends a drag, with
    // no "dragged" entry between.
    EXPECT_EQ (juce::StringArray ({ "leaving: selected", "second: selected", "first: selected", "second: drag started", "first: drag started",
                                    "second: drag ended", "first: drag ended" }),
               log);
}

TEST_F (PlainTitleBar, AClickedButtonIsReportedByItsIDAndAForeignOneIsLogged)
{
    bar.KshowButton (KTitleBar::kCloseButton);
    bar.KshowButton (KTitleBar::kPinButton);
    bar.KshowButton (KTitleBar::kDeviceResourceButton);
    // Until a layout runs, new buttons all lie at 0,0 on top of each other, so a click at the
    // centre of one could land on another.
    bar.KlayoutTitleBar();
    KTest::KOnDesktop shown (bar);

    struct Case
    {
        int id;
    };
    for (const auto c : { Case { KTitleBar::kCloseButton }, Case { KTitleBar::kPinButton }, Case { KTitleBar::kDeviceResourceButton } })
    {
        SCOPED_TRACE (c.id);
        log.clear();
        // A button's bounds are relative to the bar, so their centre can be used directly as a
        // click position in the bar.
        KTest::Kclick (bar, bar.KgetButton (c.id)->getBounds().getCentre());
        juce::StringArray expected;
        expected.add ("second: button " + juce::String (c.id));
        expected.add ("first: button " + juce::String (c.id));
        EXPECT_EQ (expected, log)
            << "a click on a button neither selects nor drags the bar";
    }

    KTest::KLogCapture capture (K_LOG_ERROR);
    juce::TextButton foreign ("foreign");
    // Makes the bar hear a button it did not create, which has no ID to report.
    foreign.addListener (&bar);
    log.clear();
    // triggerClick only posts the click, so the messages must be delivered before the log and the
    // captured lines are checked.
    foreign.triggerClick();
    ASSERT_TRUE (deliverPostedTitleBarMessages());
    foreign.removeListener (&bar);
    EXPECT_EQ (juce::StringArray(), log);
    EXPECT_EQ (1, capture.KcountLines ("KTitleBar::buttonClicked: Unknown Button clicked!"));
}

TEST (TabSelectionTitleBar, ReportsTheChosenTabByIndexAndName)
{
    KTest::KScopedProcessStateReset stateReset;
    KTabSelectionTitleBar tabs ({ "Scheduler", "3rd Party Control", "Lua Drivers" }, juce::Colours::lightgrey);
    tabs.setSize (400, 25);
    TabChoiceRecorder earlier, later;
    tabs.KaddListener (&earlier);
    tabs.KaddListener (&later);
    // The repeated and the null listener must have no effect: a second registration would show up
    // as doubled entries in later.choices.
    tabs.KaddListener (&later);
    tabs.KaddListener (nullptr);
    KTest::KOnDesktop shown (tabs);

    ASSERT_EQ (3, tabs.getNumTabs());
    EXPECT_EQ (25, tabs.getTabBarDepth());
    EXPECT_EQ (0, tabs.getCurrentTabIndex());

    struct Case
    {
        int tab;
        // Null means that the click must add no report.
        const char* reported;
    };
    const Case cases[] = { { 2, "2 Lua Drivers" }, { 1, "1 3rd Party Control" }, { 1, nullptr }, { 0, "0 Scheduler" } };
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tab);
        auto* button = tabs.getTabbedButtonBar().getTabButton (c.tab);
        ASSERT_NE (nullptr, button);
        KTest::Kclick (*button, button->getLocalBounds().getCentre());
        if (c.reported != nullptr)
            expected.add (c.reported);
        EXPECT_EQ (expected, later.choices) << "choosing the current tab again reports nothing";
        EXPECT_EQ (c.tab, tabs.getCurrentTabIndex());
    }
    EXPECT_EQ (later.choices, earlier.choices);

    tabs.KremoveListener (&later);
    // Unlike the zoom, a tab chosen by code is reported too: "earlier" goes from the three clicked
    // choices to 4, while the removed "later" stays at 3.
    tabs.setCurrentTabIndex (2);
    EXPECT_EQ (4, earlier.choices.size());
    EXPECT_EQ (3, later.choices.size());
}
