/*
 * Runs label, list, text editor, scroll window and work area widgets through drawing, simulated
 * mouse and key input, and scrolling. Listener calls become lines of text in one shared log, so a
 * test compares what was reported and in which order. Painting is judged from snapshots of a
 * transparent panel, where a pixel with any alpha must come from the widget. Tests that send input
 * put the panel on the desktop after the widgets have been added to it.
 */
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KClickableLabel.h"
#include "ui/widgets/KPathLabel.h"
#include "ui/widgets/KRotatableLabel.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KTextExtent.h"
#include "ui/widgets/KTextEditor.h"
#include "ui/widgets/KWorkAreaWindow.h"

#include <gtest/gtest.h>

namespace
{
    /** A transparent parent for the widgets under test, shown on the desktop. */
    class TestPanel : public juce::Component
    {
    public:
        // Paints nothing itself, so whatever shows in its snapshot was painted by a child. The
        // size also limits what a snapshot can hold: children are clipped to 240 x 160.
        TestPanel() { setSize (240, 160); }
    };

    /** Every pixel of the image, as ARGB, that is not fully transparent: its bounding box. */
    juce::Rectangle<int> paintedArea (const juce::Image& image)
    {
        // Grows pixel by pixel and stays empty if nothing was painted, which callers test with
        // isEmpty(). Painted pixels at (2, 3) and (5, 4) give x 2, y 3, width 4, height 2.
        juce::Rectangle<int> area;
        bool any = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    area = any ? area.getUnion (pixel) : pixel;
                    any = true;
                }
        return area;
    }

    // Compares the sizes first because the loops run over the first image only: a larger second
    // image that matched in the shared part would otherwise pass as equal.
    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Renders the component and its children straight into an image, so the component needs no
    // desktop window and no message loop.
    juce::Image snapshotOf (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds());
    }

    /** Writes each call into the shared log as "<name> <what>". */
    class LabelReceiver : public KClickableLabelListener,
                          public KWorkAreaWindowListener,
                          public KScrollWindowListener
    {
    public:
        // Keeps a reference to the log, not a copy. Two receivers sharing one array therefore
        // write their lines in true call order, and the array must outlive both.
        LabelReceiver (juce::String receiverName, juce::StringArray& sharedLog) : name (std::move (receiverName)), log (sharedLog) {}

        void KlabelMouseDown (const juce::MouseEvent& e) override { log.add (name + " down on " + e.eventComponent->getName() + ctrl (e)); }
        void KlabelMouseUp (const juce::MouseEvent& e) override { log.add (name + " up on " + e.eventComponent->getName() + ctrl (e)); }
        void KlabelMouseDrag (const juce::MouseEvent& e) override { log.add (name + " drag on " + e.eventComponent->getName() + ctrl (e)); }
        void KworkAreaClicked() override { log.add (name + " clicked"); }
        void KscrollWindowResized (KScrollWindow& w) override { log.add (name + " resized " + juce::String (w.getWidth())); }
        void KscrollWindowMoved (KScrollWindow&, int left, int top) override
        {
            log.add (name + " moved " + juce::String (left) + "," + juce::String (top));
        }

    private:
        // A suffix that is added only while Ctrl is held, so an expected line without it also
        // proves that no Ctrl was reported.
        static juce::String ctrl (const juce::MouseEvent& e) { return e.mods.isCtrlDown() ? " with ctrl" : ""; }

        juce::String name;
        juce::StringArray& log;
    };

    // Members are built in the order written and destroyed in reverse. The log has to stand before
    // the receivers that refer to it, and the state reset comes first so that it is destroyed
    // last, after the panel.
    class Widgets : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        juce::StringArray log;
        LabelReceiver first { "first", log };
        LabelReceiver second { "second", log };
        TestPanel panel;
    };
}

// Listeners are called from the last added to the first, each once per event, and neither a
// repeated nor a null registration changes that.
TEST_F (Widgets, AClickableLabelReportsPressDragAndReleaseToTheLastAddedFirstAndNeverEdits)
{
    KClickableLabel label;
    label.setName ("gain");
    label.setText ("Gain", juce::dontSendNotification);
    // Asks for editing on single and on double click, so the later check that no editor opened
    // tests the label itself and not just a default setting.
    label.setEditable (true, true);
    label.setBounds (10, 10, 100, 20);
    panel.addAndMakeVisible (label);
    label.KaddListener (&first);
    label.KaddListener (&second);
    label.KaddListener (&second);
    label.KaddListener (nullptr);
    KTest::KOnDesktop shown (panel);

    KTest::Kclick (label, { 30, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (juce::StringArray ({ "second down on gain with ctrl", "first down on gain with ctrl",
                                    "second up on gain with ctrl", "first up on gain with ctrl" }),
               log);
    EXPECT_FALSE (label.isBeingEdited()) << "a single click never opens the editor";

    // Drops the click's lines; the comparison below is against the whole log, not only its end.
    log.clear();
    KTest::Kdrag (label, { 30, 10 }, { 50, 12 }, 1, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // One drag line per listener sits between its press and its release, and the Ctrl suffix has
    // to be there in all three phases.
    EXPECT_EQ (juce::StringArray ({ "second down on gain with ctrl", "first down on gain with ctrl",
                                    "second drag on gain with ctrl", "first drag on gain with ctrl",
                                    "second up on gain with ctrl", "first up on gain with ctrl" }),
               log)
        << "a Ctrl-drag reaches the listeners whole";

    // One removal must be enough although this listener was added twice: a second entry left
    // behind would show up as an extra line after the next click.
    label.KremoveListener (&second);
    log.clear();
    KTest::Kclick (label, { 30, 10 });
    EXPECT_EQ (juce::StringArray ({ "first down on gain", "first up on gain" }), log);
}

TEST_F (Widgets, ARotatableLabelIsTurnedByItsWidth)
{
    struct Case
    {
        // Quarter turns. 0 to 3 are covered, and 7 stands for a value outside that range, which
        // leaves the label unturned.
        int rotation;
        juce::Rectangle<int> boundsInParent;    // of a 100 x 20 label at the origin
        // Needed to tell 0 from 2: a half turn covers the same 100 x 20 area, so the bounds alone
        // look the same for both.
        bool transformed;
    };
    const Case cases[] = {
        { 0, { 0, 0, 100, 20 }, false },
        { 1, { 0, 0, 20, 100 }, true },
        { 2, { 0, 0, 100, 20 }, true },
        { 3, { 80, 0, 20, 100 }, true },
        { 7, { 0, 0, 100, 20 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rotation);
        KRotatableLabel label;
        // The turn is set while the label still has no size. The x of 80 expected for rotation 3
        // is 100 - 20, so the transform must be worked out again once the bounds are known.
        label.KsetRotationAndJustification (c.rotation, 1);
        label.setBounds (0, 0, 100, 20);
        EXPECT_EQ (c.boundsInParent, label.getBoundsInParent());
        EXPECT_EQ (c.transformed, label.isTransformed());
    }

    // The half turn maps the top-left corner to the bottom-right one.
    KRotatableLabel halfTurn;
    halfTurn.KsetRotationAndJustification (2, 0);
    halfTurn.setBounds (0, 0, 100, 20);
    // A half turn about the centre (50, 10) takes (0, 0) to (2 x 50, 2 x 10) = (100, 20).
    EXPECT_EQ (juce::Point<float> (100.0f, 20.0f), juce::Point<float>().transformedBy (halfTurn.getTransform()));
}

TEST_F (Widgets, ARotatableLabelDrawsItsTextTurned)
{
    KRotatableLabel label;
    label.KsetText ("Input 12");
    label.KsetRotationAndJustification (3, 0);
    label.KsetColours (juce::Colours::white, juce::Colours::black);
    label.setBounds (0, 0, 100, 20);
    panel.addAndMakeVisible (label);

    const auto image = snapshotOf (panel);
    // The background alone fills the turned strip, so the painted area equals the label's turned
    // bounds whatever the text looks like.
    EXPECT_EQ (juce::Rectangle<int> (80, 0, 20, 100), paintedArea (image));

    // The text is there, dark on the white background, at the top of the label: after the
    // quarter turn, on the right of the turned strip.
    int dark = 0;
    // Counts inside the strip only. Pixels outside it are transparent black, have a brightness of
    // 0 and would be counted as text.
    for (int y = 0; y < 100; ++y)
        for (int x = 80; x < 100; ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                ++dark;
    // A lower limit and not an exact count out of the strip's 2000 pixels, since the number of
    // dark pixels depends on the font.
    EXPECT_GT (dark, 20);

    // With the text gone the background must still be painted, so each pixel of the strip is plain
    // white. The assertion stops at the first mismatch instead of reporting up to 2000.
    label.KsetText ({});
    label.repaint();
    const auto empty = snapshotOf (panel);
    for (int y = 0; y < 100; ++y)
        for (int x = 80; x < 100; ++x)
            ASSERT_EQ (juce::Colours::white, empty.getPixelAt (x, y)) << x << "," << y;
}

TEST_F (Widgets, ARotatableLabelListShowsReplacementsWhereTheyAreNotEmpty)
{
    const juce::String rows[] = { "Alpha", "Bravo", "Charlie" };
    const juce::String replacements[] = { "One", "", "Three" };
    const juce::String shownRows[] = { "One", "Bravo", "Three" };
    // A counter-check: if the text were not drawn at all, any two lists would look alike and the
    // comparison with the right rows would prove nothing.
    const juce::String wrongRows[] = { "One", "Charlie", "Three" };

    // Draws a fresh list on its own panel, so no state passes from one drawing to the next. Null
    // row texts skip the call and leave the list without rows.
    const auto draw = [] (const juce::String* texts, const juce::String* alternatives) {
        TestPanel parent;
        KRotatableLabelList list (juce::Colours::lightgrey, juce::Colours::black);
        list.KsetRowHeight (20);
        list.setBounds (0, 0, 120, 60);
        if (texts != nullptr)
            list.KsetTexts (texts, 3);
        // Has to follow the row texts, because replacements are taken only if their count matches
        // the rows already set.
        list.KsetAlternativeTexts (alternatives, 3);
        parent.addAndMakeVisible (list);
        return snapshotOf (parent);
    };

    const auto withReplacements = draw (rows, replacements);
    EXPECT_TRUE (sameImages (draw (shownRows, nullptr), withReplacements)) << "the middle row shows its own text";
    EXPECT_FALSE (sameImages (draw (wrongRows, nullptr), withReplacements));

    // Rows on the background with one-pixel gaps: the gap below each row and the margins
    // stay unpainted.
    EXPECT_EQ (juce::Colours::lightgrey, withReplacements.getPixelAt (1, 0));
    EXPECT_EQ (0, withReplacements.getPixelAt (0, 5).getAlpha());
    EXPECT_EQ (0, withReplacements.getPixelAt (2, 19).getAlpha());
    EXPECT_EQ (0, withReplacements.getPixelAt (119, 25).getAlpha());

    // Without row texts nothing is drawn, not even the background.
    EXPECT_TRUE (paintedArea (draw (nullptr, replacements)).isEmpty());
}

// The getter is compared by address, not by content: the list hands back the caller's own array.
// The arrays are declared before the list and so outlive it.
TEST_F (Widgets, ARotatableLabelListTakesReplacementsOnlyForEveryRow)
{
    const juce::String rows[] = { "a", "b", "c" };
    const juce::String three[] = { "x", "y", "z" };
    const juce::String two[] = { "x", "y" };

    KRotatableLabelList list (juce::Colours::white, juce::Colours::black);
    list.KsetAlternativeTexts (three, 3);
    EXPECT_EQ (nullptr, list.KgetAlternativeTexts()) << "no rows yet";

    list.KsetTexts (rows, 3);
    list.KsetAlternativeTexts (three, 3);
    EXPECT_EQ (three, list.KgetAlternativeTexts());
    list.KsetAlternativeTexts (two, 2);
    EXPECT_EQ (three, list.KgetAlternativeTexts()) << "a wrong count leaves the replacements as they were";
    // Null together with the matching count removes the replacements, while the wrong count above
    // changed nothing.
    list.KsetAlternativeTexts (nullptr, 3);
    EXPECT_EQ (nullptr, list.KgetAlternativeTexts());
}

// Selecting the text is put off until the message loop runs. The test therefore checks the state
// at once after a key press, and again after pumping messages.
TEST_F (Widgets, ATextEditorSelectsItsTextAfterTabbingInAndClearsItOnLeaving)
{
    KTextEditor name (true), empty (true), plain (false);
    name.setText ("Lobby Mixer", false);
    plain.setText ("unchanged", false);
    name.setBounds (10, 10, 200, 24);
    empty.setBounds (10, 40, 200, 24);
    plain.setBounds (10, 70, 200, 24);
    for (auto* editor : { &plain, &name, &empty })
        panel.addAndMakeVisible (editor);
    KTest::KOnDesktop shown (panel);

    ASSERT_TRUE (KTest::KtakeFocus (plain));
    const auto tab = juce::KeyPress (juce::KeyPress::tabKey);

    // Tab from the plain field into the name: nothing selected at once, all of it a moment
    // later, on the message loop.
    ASSERT_TRUE (KTest::KpressKey (plain, tab));
    // An assertion, because the selection checks below mean nothing if the tab went to another
    // field.
    ASSERT_TRUE (name.hasKeyboardFocus (false));
    EXPECT_TRUE (name.getHighlightedRegion().isEmpty());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&name] { return ! name.getHighlightedRegion().isEmpty(); }));
    // "Lobby Mixer" has 11 characters, so the range 0 to 11 is the whole text.
    EXPECT_EQ (juce::Range<int> (0, 11), name.getHighlightedRegion());

    // On into the empty field: the name's selection is cleared, the empty field selects
    // nothing.
    ASSERT_TRUE (KTest::KpressKey (name, tab));
    ASSERT_TRUE (empty.hasKeyboardFocus (false));
    EXPECT_TRUE (name.getHighlightedRegion().isEmpty());
    // Waits for the pending flag and not for a selection, which never comes in an empty field.
    // Checking without waiting would pass before the delayed step had run.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&empty] { return ! empty.KisSelectAllPending(); }));
    EXPECT_TRUE (empty.getHighlightedRegion().isEmpty());

    // A field without the flag keeps the framework's behaviour.
    ASSERT_TRUE (KTest::KtakeFocus (plain));
    // The condition is never true, so messages are pumped for the full three delays, long enough
    // for a wrongly started selection to appear.
    KTest::KpumpMessagesUntil ([] { return false; }, 3 * KTextEditor::kSelectAllDelayMs);
    EXPECT_TRUE (plain.getHighlightedRegion().isEmpty());

    // Passing through the name faster than the delay leaves nothing selected behind.
    ASSERT_TRUE (KTest::KtakeFocus (name));
    // No messages are pumped between taking the focus and this tab, so the field is left while its
    // selection is still pending.
    ASSERT_TRUE (KTest::KpressKey (name, tab));
    KTest::KpumpMessagesUntil ([] { return false; }, 3 * KTextEditor::kSelectAllDelayMs);
    EXPECT_FALSE (name.hasKeyboardFocus (false));
    EXPECT_TRUE (name.getHighlightedRegion().isEmpty());
}

// The window has no content here, so the snapshots show only what it paints itself.
TEST_F (Widgets, AScrollWindowPaintsABackgroundOnlyOnceItHasOne)
{
    KScrollWindow window;
    window.setBounds (0, 0, 120, 80);
    panel.addAndMakeVisible (window);
    EXPECT_EQ (KScrollWindow::kScrollBarThickness, window.getScrollBarThickness());

    EXPECT_TRUE (paintedArea (snapshotOf (panel)).isEmpty()) << "no background by default";

    // Setting the colour is enough to switch the filling on; no separate call is made.
    window.KsetBackgroundColour (juce::Colour (0xffcdcdcd));
    EXPECT_TRUE (window.KisBackgroundFilled());
    const auto filled = snapshotOf (panel);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 120, 80), paintedArea (filled));
    EXPECT_EQ (juce::Colour (0xffcdcdcd), filled.getPixelAt (60, 40));
}

TEST_F (Widgets, AScrollWindowTellsItsListenersOfLayoutAndScrolling)
{
    KScrollWindow window;
    juce::Component content;
    content.setSize (400, 300);
    // False leaves the ownership with the test: the content is a local variable that the window
    // must not delete.
    window.setViewedComponent (&content, false);
    window.KaddListener (&first);
    window.KaddListener (&second);
    window.KaddListener (&second);

    window.setBounds (0, 0, 120, 80);
    // Only the last two lines are compared, as laying out the window may report more than one
    // resize.
    ASSERT_GE (log.size(), 2);
    EXPECT_EQ ("second resized 120", log[log.size() - 2]);
    EXPECT_EQ ("first resized 120", log[log.size() - 1]);

    log.clear();
    // The content is 400 x 300 in a 120 x 80 window, so this position lies within the scroll range
    // and is reported unchanged.
    window.setViewPosition (30, 50);
    EXPECT_EQ (juce::StringArray ({ "second moved 30,50", "first moved 30,50" }), log);

    window.KremoveListener (&second);
    log.clear();
    window.setViewPosition (0, 10);
    EXPECT_EQ (juce::StringArray ({ "first moved 0,10" }), log);
}

// The press alone counts as a click. Moving and releasing during the drag add no lines, and the
// right button adds none.
TEST_F (Widgets, AWorkAreaWindowReportsLeftPressesOnly)
{
    KWorkAreaWindow area;
    area.setBounds (0, 0, 200, 120);
    panel.addAndMakeVisible (area);
    area.KaddListener (&first);
    area.KaddListener (&second);
    KTest::KOnDesktop shown (panel);

    EXPECT_TRUE (paintedArea (snapshotOf (panel)).isEmpty()) << "transparent until filled";

    KTest::Kclick (area, { 50, 50 });
    KTest::Kclick (area, { 50, 50 }, juce::ModifierKeys::rightButtonModifier);
    KTest::Kdrag (area, { 20, 20 }, { 120, 90 });
    EXPECT_EQ (juce::StringArray ({ "second clicked", "first clicked", "second clicked", "first clicked" }), log)
        << "the click and the drag's press; not the right button";

    area.KsetBackgroundColour (juce::Colour (0xffbfc6cd));
    // Here the colour and the filling are set by two calls, and the sample is taken in the middle
    // of the area.
    area.KsetFillBackground (true);
    EXPECT_EQ (juce::Colour (0xffbfc6cd), snapshotOf (panel).getPixelAt (100, 60));
}

// A path wider than its label shows its end after an ellipsis, from a folder separator on
// where one lies in it, never squeezed or cut at the end; the tooltip holds the whole path.
TEST_F (Widgets, APathLabelShowsThePathsEndWithTheWholePathAsItsTooltip)
{
    const juce::String path ("/home/anna/.config/VostraConsole/PembraSystem.log");
    KPathLabel label;
    label.setFont (juce::Font (15.0f));
    panel.addAndMakeVisible (label);

    // From wide to narrow: the whole path, then ever shorter ends.
    juce::String longer = path;
    // The widths must run from wide to narrow, because each pass compares its text with the one
    // left by the pass before.
    for (const int width : { 600, 320, 260, 200, 160, 90, 30 })
    {
        SCOPED_TRACE (testing::Message() << width << " wide");
        label.setBounds (0, 0, width, 20);
        label.KsetPath (path);
        const auto shown = label.getText();
        const auto font = label.getLookAndFeel().getLabelFont (label);
        // Measured with the font that the label's look-and-feel returns for it, against the room
        // for text and not the full label width.
        EXPECT_LE (KTextExtent::KgetWidth (font, shown), label.KgetTextWidth()) << shown;
        EXPECT_EQ (path, label.getTooltip());
        // A path that fits has to appear whole and without an ellipsis; the rules for shortened
        // text below do not apply to it.
        if (KTextExtent::KgetWidth (font, path) <= label.KgetTextWidth())
        {
            EXPECT_EQ (path, shown);
            continue;
        }

        ASSERT_TRUE (shown.startsWithChar (KPathLabel::kEllipsis)) << shown;
        const auto end = shown.substring (1);
        EXPECT_TRUE (path.endsWith (end)) << shown;
        EXPECT_LE (end.length(), longer.length()) << "a narrower label shows no more of the path";
        if (end.containsChar ('/'))
        {
            // "/PembraSystem.log" passes and "Console/PembraSystem.log" does not. An end without
            // any separator, such as "System.log", may start at any character.
            EXPECT_TRUE (end.startsWithChar ('/')) << "cut at a folder separator: " << shown;
        }
        longer = end;
    }
    // After the loop this holds what the narrowest label showed. Nothing but the ellipsis is
    // accepted only if the room for text is under 30 pixels.
    EXPECT_TRUE (longer.isNotEmpty() || label.KgetTextWidth() < 30);

    // A resized label fits the path again.
    label.setBounds (0, 0, 600, 20);
    // The path is not set again: the label must keep the full path and fit it anew when its bounds
    // change, not work from the shortened text.
    EXPECT_EQ (path, label.getText());
}
