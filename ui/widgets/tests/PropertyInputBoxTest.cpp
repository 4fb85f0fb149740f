/*
 * Drives the property text boxes through their real editors and checks what they display and what
 * they report to listeners. The main test walks a table: it builds a box, puts it on a panel on
 * the desktop, sets a selection state and value, sends key presses, then compares the editor's
 * text and the log. Other tests skip focus and the desktop and call the editor callbacks by hand.
 * The recorders of the fixture write into one shared log, so a test that checks several commits
 * has to clear it in between.
 */
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KBaseInputTextBox.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
    // Picks the concrete box class in makeTextBox, so that one table or loop can run over several
    // classes.
    enum class TextBoxKind
    {
        string,
        multiline,
        date,
        time,
        int32,
        int64
    };

    const char* textBoxKindName (TextBoxKind kind)
    {
        // There is no default label, so a compiler can warn when a new kind is left out; the
        // return after the switch covers values outside the enum.
        switch (kind)
        {
            case TextBoxKind::string: return "string";
            case TextBoxKind::multiline: return "multi-line";
            case TextBoxKind::date: return "date";
            case TextBoxKind::time: return "time";
            case TextBoxKind::int32: return "int32";
            case TextBoxKind::int64: return "int64";
        }
        return "?";
    }

    // The caller owns the box and must keep it alive longer than a TextBoxPanel built on it, which
    // holds only a reference.
    std::unique_ptr<KBaseInputTextBox> makeTextBox (TextBoxKind kind)
    {
        switch (kind)
        {
            case TextBoxKind::string: return std::make_unique<KStringInputTextBox>();
            case TextBoxKind::multiline: return std::make_unique<KMultilineInputTextBox>();
            case TextBoxKind::date: return std::make_unique<KDateSelectorBox>();
            case TextBoxKind::time: return std::make_unique<KTimeSelectorBox>();
            case TextBoxKind::int32: return std::make_unique<KInt32InputTextBox>();
            case TextBoxKind::int64: return std::make_unique<KInt64InputTextBox>();
        }
        // Reached only for a value outside the enum. The tests dereference the result without a
        // null check, so a new kind needs its own case above.
        return {};
    }

    /** Hands the box a value through the setter of its kind. */
    void setTextBoxValue (KBaseInputTextBox& box, const juce::String& value)
    {
        // Multi-line, date and time boxes have no branch of their own: they get the value through
        // the cast to KStringInputTextBox. A box that matches none of the casts is left unchanged
        // without a failure. The integer branches parse the text first, so "12" arrives as the
        // number 12.
        if (auto* int32Box = dynamic_cast<KInt32InputTextBox*> (&box))
            int32Box->KsetValue (value.getIntValue());
        else if (auto* int64Box = dynamic_cast<KInt64InputTextBox*> (&box))
            int64Box->KsetValue (value.getLargeIntValue());
        else if (auto* stringBox = dynamic_cast<KStringInputTextBox*> (&box))
            stringBox->KsetValue (value);
    }

    // How an entry ends after the last key. With nothing, the text stays uncommitted, which lets a
    // case look at the effect of the keys alone.
    enum class TextBoxFinish
    {
        nothing,
        returnKey,
        escapeKey,
        focusLoss
    };

    /** An inspector-like parent with the box's editor and a second field to move the focus to. */
    class TextBoxPanel : public juce::Component
    {
    public:
        // Keeps a reference to the box and adds its component as a child without taking ownership,
        // so the box has to be declared before the panel and thus destroyed after it.
        explicit TextBoxPanel (KBaseInputTextBox& b) : box (b)
        {
            setSize (300, 120);
            addAndMakeVisible (box.KgetComponent());
            // The box spans y 10 to 70 and the second field starts at 80, so the two do not
            // overlap.
            box.KsetBounds (10, 10, 200, 60);
            box.KsetVisible (true);
            addAndMakeVisible (elsewhere);
            elsewhere.setBounds (10, 80, 200, 24);
        }

        KBaseInputTextBox& box;
        juce::TextEditor elsewhere;
    };

    /** Types the characters at the end of the box's text, as a person does after clicking
        into the field, with the framework's asynchronous change messages handled after
        each key; '\n' is the Return key and '\b' Backspace. */
    void typeIntoTextBox (TextBoxPanel& panel, const juce::String& keys)
    {
        auto& editor = panel.box.KgetEditor();
        // A failed ASSERT leaves only this helper; the calling test records the failure and
        // carries on with its next statement.
        ASSERT_TRUE (KTest::KtakeFocus (editor));
        // Past the select-all that follows the focus, so that the keys go to the end.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&editor] { return ! editor.KisSelectAllPending(); }));
        editor.setCaretPosition (editor.getTotalNumChars());

        // Messages are handled between keys because a refused character is taken back
        // asynchronously. With "+3" typed after "12", the plus has to be gone before the 3
        // arrives, which gives "123".
        for (auto c : keys)
        {
            // An ordinary character is passed both as key code and as text character, since the
            // editor inserts the text character. Return and Backspace are recognised by their key
            // codes.
            const auto key = c == '\n' ? juce::KeyPress (juce::KeyPress::returnKey)
                           : c == '\b' ? juce::KeyPress (juce::KeyPress::backspaceKey)
                                       : juce::KeyPress ((int) c, juce::ModifierKeys(), c);
            KTest::KpressKey (editor, key);
            KTest::KhandlePostedMessages();
        }
    }

    // Ends the entry in the chosen way, then handles the posted messages, also for nothing, so
    // that the caller compares a settled state.
    void finishTyping (TextBoxPanel& panel, TextBoxFinish finish)
    {
        auto& editor = panel.box.KgetEditor();
        switch (finish)
        {
            case TextBoxFinish::nothing: break;
            case TextBoxFinish::returnKey: KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey)); break;
            case TextBoxFinish::escapeKey: KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case TextBoxFinish::focusLoss: ASSERT_TRUE (KTest::KtakeFocus (panel.elsewhere)); break;
        }
        KTest::KhandlePostedMessages();
    }

    // Members are built in the order written and destroyed in reverse. The log must stay above the
    // recorders, which hold a reference to it, and stateReset stays first so that it outlives the
    // rest.
    class PropertyTextBoxes : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        juce::StringArray log;
        KTest::KPropertyValueRecorder first { "first", log };
        KTest::KPropertyValueRecorder second { "second", log };
    };
}

TEST_F (PropertyTextBoxes, WhatThePersonTypesIsCheckedShownAndReported)
{
    using K = TextBoxKind;
    using F = TextBoxFinish;
    // One row of the table. In keys, '\n' and '\b' stand for Return and Backspace; reported is the
    // whole log joined with "|", so an empty string demands that nothing was reported.
    struct Case
    {
        const char* name;
        K kind;
        const char* value;   // handed over before typing; null: none
        bool mixed;
        const char* keys;
        F finish;
        const char* shown;
        const char* reported;
    };
    // Shown text and reported value can differ: "3000000000" stays visible in the 32-bit box while
    // 2147483647 is reported. For 2^60 the first 18 digits are accepted and the 19th would pass
    // the limit, so 115292150460684697 remains and is committed. In the single state an unchanged
    // value is not reported, whereas in the mixed state "7\n" followed by focus loss commits twice
    // and gives two entries.
    const Case cases[] = {
        { "a minus after 12 is undone at once", K::int32, "12", false, "-", F::returnKey, "12", "" },
        { "a plus inside the number is undone", K::int64, "12", false, "+3", F::nothing, "123", "" },
        { "a letter is undone", K::int32, "5", false, "x", F::nothing, "5", "" },
        { "-12 typed into an empty box", K::int32, nullptr, false, "-12", F::returnKey, "-12", "first 7=-12:int" },
        { "7 over the marker, Return while mixed reports the stored value", K::int32, "7", true, "7", F::returnKey, "7", "first 7=7:int" },
        { "every commit in the mixed state reports, also an unchanged one", K::int32, "7", true, "7\n", F::focusLoss, "7",
          "first 7=7:int|first 7=7:int" },
        { "every string commit in the mixed state reports", K::string, "a", true, "b\n", F::focusLoss, "b",
          "first 7=b:string|first 7=b:string" },
        { "Return on the marker reports nothing", K::int32, "7", true, "", F::returnKey, "<-->", "" },
        { "Return on the string marker reports nothing", K::string, "a", true, "", F::returnKey, "<-->", "" },
        { "an emptied box reports 0", K::int32, "12", false, "\b\b", F::returnKey, "", "first 7=0:int" },
        { "an emptied box already at 0 reports nothing", K::int64, "0", false, "\b", F::returnKey, "", "" },
        { "a lone minus counts as 0", K::int64, "4", false, "\b-", F::focusLoss, "-", "first 7=0:int64" },
        { "3000000000 saturates in the 32-bit box", K::int32, nullptr, false, "3000000000", F::returnKey, "3000000000",
          "first 7=2147483647:int" },
        { "3000000000 stands in the 64-bit box", K::int64, nullptr, false, "3000000000", F::returnKey, "3000000000",
          "first 7=3000000000:int64" },
        { "2^60 is refused at its last digit", K::int64, nullptr, false, "1152921504606846976", F::returnKey,
          "115292150460684697", "first 7=115292150460684697:int64" },
        { "2^60 - 1 is the largest number", K::int64, nullptr, false, "1152921504606846975", F::returnKey,
          "1152921504606846975", "first 7=1152921504606846975:int64" },
        { "-(2^60) is refused in the 32-bit box", K::int32, nullptr, false, "-1152921504606846976", F::nothing,
          "-115292150460684697", "" },
        { "Escape goes back to the text set from outside", K::int32, "12", false, "3", F::escapeKey, "12", "" },
        { "Escape in a string box", K::string, "Gain", false, "xy", F::escapeKey, "Gain", "" },
        { "Return commits a string", K::string, "Gain", false, " 2", F::returnKey, "Gain 2", "first 7=Gain 2:string" },
        { "leaving a string box commits", K::string, "", false, "Hall", F::focusLoss, "Hall", "first 7=Hall:string" },
        { "an unchanged string is not reported", K::string, "Hall", false, "", F::focusLoss, "Hall", "" },
        { "typing over the string marker", K::string, "a", true, "b", F::returnKey, "b", "first 7=b:string" },
        { "Return starts a new line in the multi-line box", K::multiline, "one", false, "\ntwo", F::nothing, "one\ntwo", "" },
        { "leaving the multi-line box commits all lines", K::multiline, "one", false, "\ntwo", F::focusLoss, "one\ntwo",
          "first 7=one\ntwo:string" },
        { "typing in a date box only shows", K::date, "2026-12-14", false, "x", F::returnKey, "2026-12-14x", "" },
        { "typing in a time box only shows", K::time, "12:30", false, "5", F::focusLoss, "12:305", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Also drops what the previous row logged after its checks, when the focus was moved away
        // at the end of the loop body.
        log.clear();
        // Box, panel and desktop holder are declared in this order so that they are destroyed in
        // reverse, the box last. The recorder belongs to the fixture and outlives them.
        auto box = makeTextBox (c.kind);
        box->KsetPropertyID (7);
        box->KaddListener (&first);
        TextBoxPanel panel (*box);
        KTest::KOnDesktop shown (panel);

        // The state comes before the value, because it decides whether the setter displays the
        // value or the marker "<-->".
        box->KsetSelectionState (c.mixed, ! c.mixed);
        // A null value means that no setter is called, so the box starts with empty text, unlike a
        // row that hands over "".
        if (c.value != nullptr)
            setTextBoxValue (*box, c.value);
        KTest::KhandlePostedMessages();

        typeIntoTextBox (panel, c.keys);
        finishTyping (panel, c.finish);

        EXPECT_EQ (juce::String (c.shown), box->KgetEditor().getText());
        EXPECT_EQ (juce::String (c.reported), log.joinIntoString ("|"));
        // Takes the focus away before the box is destroyed. Leaving the field can commit text that
        // a row left uncommitted, such as "123" after "+3", so this must come after the
        // comparisons.
        KTest::KtakeFocus (panel.elsewhere);
        KTest::KhandlePostedMessages();
    }
}

TEST_F (PropertyTextBoxes, AMixedSelectionThenASingleOneWithTheSameValueShowsTheValue)
{
    // No desktop or message loop is used here: the setters have to update the editor's text before
    // they return. "42" suits every kind, since the date and time boxes display it as plain text.
    for (auto kind : { TextBoxKind::string, TextBoxKind::multiline, TextBoxKind::date, TextBoxKind::time, TextBoxKind::int32,
                       TextBoxKind::int64 })
    {
        SCOPED_TRACE (textBoxKindName (kind));
        auto box = makeTextBox (kind);

        box->KsetSelectionState (true, false);
        setTextBoxValue (*box, "42");
        EXPECT_EQ ("<-->", box->KgetEditor().getText());
        EXPECT_EQ ("<-->", box->KgetShownText());

        box->KsetSelectionState (false, true);
        setTextBoxValue (*box, "42");
        EXPECT_EQ ("42", box->KgetEditor().getText());
        EXPECT_EQ ("42", box->KgetShownText());

        // Several objects that agree are not mixed.
        box->KsetSelectionState (true, true);
        setTextBoxValue (*box, "43");
        EXPECT_EQ ("43", box->KgetEditor().getText());
    }

    // The integer boxes hold their no-value marker while they show the mixed marker, so that
    // the no-value number itself is shown again afterwards.
    KInt32InputTextBox box;
    box.KsetSelectionState (true, false);
    box.KsetValue (5);
    // The 5 that was set is not readable while the marker is displayed; the getter returns
    // kMixedValueID instead.
    EXPECT_EQ (KPropertyInputBox::kMixedValueID, box.KgetValue());
    box.KsetSelectionState (false, true);
    // This is -2147483647, one above the 32-bit minimum and so a number a property can really
    // hold. The box has just held it under the marker, so comparing numbers alone would not tell
    // that the display must change.
    box.KsetValue (KPropertyInputBox::kMixedValueID);
    EXPECT_EQ ("-2147483647", box.KgetEditor().getText());
}

// Covers the listener list: the last one added is called first, a second registration of the same
// listener adds no second call, and a null pointer is ignored.
TEST_F (PropertyTextBoxes, ListenersAreCalledLastAddedFirstAndOnce)
{
    KInt64InputTextBox box;
    box.KsetPropertyID (12);
    box.KaddListener (&first);
    box.KaddListener (&second);
    box.KaddListener (&second);
    box.KaddListener (nullptr);

    // Passing false suppresses the editor's own change message, so the commit comes only from the
    // callback called on the next line.
    box.KgetEditor().setText ("99", false);
    box.textEditorReturnKeyPressed (box.KgetEditor());
    EXPECT_EQ (juce::StringArray ({ "second 12=99:int64", "first 12=99:int64" }), log);

    // A listener that takes another out before its turn: that one is not called.
    struct Remover : public KPropertyInputBoxListener
    {
        // Both pointers have to be set before the listener is added, since the callback
        // dereferences box without a check.
        KPropertyInputBox* box = nullptr;
        KPropertyInputBoxListener* victim = nullptr;
        int calls = 0;
        void KpropertyValueChanged (int, const juce::var&) override
        {
            ++calls;
            box->KremoveListener (victim);
        }
    } remover;
    remover.box = &box;
    remover.victim = &first;
    // Added last, so it is called first and removes its victim while the round is still running.
    // The order is remover, second, and then first would follow, but it is already gone.
    box.KaddListener (&remover);
    log.clear();
    box.KgetEditor().setText ("100", false);
    box.textEditorFocusLost (box.KgetEditor());
    EXPECT_EQ (1, remover.calls);
    EXPECT_EQ (juce::StringArray ({ "second 12=100:int64" }), log);

    // The first recorder was already taken out by the remover, so these two calls empty the list
    // and the commit of 101 reaches nobody.
    box.KremoveListener (&second);
    box.KremoveListener (&remover);
    log.clear();
    box.KgetEditor().setText ("101", false);
    box.textEditorReturnKeyPressed (box.KgetEditor());
    EXPECT_TRUE (log.isEmpty());
}

// Tests two separate steps: KisValidText judges text while it is being typed, and
// KconvertToInteger turns text into a number within a given range.
TEST_F (PropertyTextBoxes, TheIntegerRuleAndItsConversion)
{
    struct ValidCase
    {
        const char* text;
        bool valid;
    };
    // Unfinished entries such as "" and "-" must pass, or a negative number could not be typed.
    // The limit is 2^60 - 1 in either direction, even for this 32-bit box, and applies to the
    // value rather than the length: a long run of zeros before 42 is accepted.
    const ValidCase validCases[] = {
        { "", true },           { "-", true },       { "+", true },      { "+5", true },       { "-0", true },
        { "5-", false },        { "1+2", false },    { "--1", false },   { " 5", false },      { "0x10", false },
        { "1.5", false },       { "1152921504606846975", true },         { "1152921504606846976", false },
        { "-1152921504606846975", true },            { "-1152921504606846976", false },
        { "99999999999999999999999999", false },     { "00000000000000000000000000042", true },
    };
    KInt32InputTextBox box;
    for (const auto& c : validCases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.valid, box.KisValidText (c.text));
    }

    constexpr auto min32 = std::numeric_limits<juce::int32>::min();
    constexpr auto max32 = std::numeric_limits<juce::int32>::max();
    constexpr auto min64 = std::numeric_limits<juce::int64>::min();
    constexpr auto max64 = std::numeric_limits<juce::int64>::max();
    // Both low and high are inclusive; a number beyond them is expected to become the nearer
    // bound.
    struct ConversionCase
    {
        const char* text;
        juce::int64 low, high, expected;
    };
    // Digits are read up to the first other character, so "12abc" gives 12, and text without
    // digits gives 0. The rows one past a limit, such as 9223372036854775808, and those with 23
    // digits require the conversion to saturate without wrapping around in 64 bits.
    const ConversionCase conversions[] = {
        { "", min32, max32, 0 },
        { "-", min32, max32, 0 },
        { "+", min64, max64, 0 },
        { "-12", min32, max32, -12 },
        { "12abc", min32, max32, 12 },
        { "2147483647", min32, max32, max32 },
        { "2147483648", min32, max32, max32 },
        { "3000000000", min32, max32, max32 },
        { "-2147483648", min32, max32, min32 },
        { "-2147483649", min32, max32, min32 },
        { "3000000000", min64, max64, 3000000000LL },
        { "9223372036854775807", min64, max64, max64 },
        { "9223372036854775808", min64, max64, max64 },
        { "-9223372036854775808", min64, max64, min64 },
        { "-99999999999999999999999", min64, max64, min64 },
        { "99999999999999999999999", min64, max64, max64 },
    };
    for (const auto& c : conversions)
    {
        // The range belongs in the trace because the same text, such as "3000000000", occurs with
        // both the 32-bit and the 64-bit range.
        SCOPED_TRACE (juce::String (c.text) + " in " + juce::String (c.low) + ".." + juce::String (c.high));
        EXPECT_EQ (c.expected, KNumberInputTextBox::KconvertToInteger (c.text, c.low, c.high));
    }
}

TEST_F (PropertyTextBoxes, AKeystrokeIntoTheMarkerStripsItAndKeepsWhatWasTyped)
{
    KStringInputTextBox box;
    box.KsetSelectionState (true, false);
    box.KsetValue ("x");
    ASSERT_EQ ("<-->", box.KgetEditor().getText());

    // The character lands inside the marker; the marker goes, the character stays.
    box.KgetEditor().setText ("<-a->", false);
    // "<-a->" no longer contains the four characters "<-->" in a row, so nothing is stripped and
    // the text stays as it is.
    box.textEditorTextChanged (box.KgetEditor());
    EXPECT_EQ ("<-a->", box.KgetEditor().getText()) << "only the whole marker is removed";
    // Here the marker stands whole on both sides of the typed character; both copies are removed
    // and "Q" remains.
    box.KgetEditor().setText ("<-->Q<-->", false);
    box.textEditorTextChanged (box.KgetEditor());
    EXPECT_EQ ("Q", box.KgetEditor().getText());
    EXPECT_EQ ("Q", box.KgetAcceptedText());
    // The box keeps two texts: the accepted one follows the typing and is now "Q", while the shown
    // one still holds what the setter displayed.
    EXPECT_EQ ("<-->", box.KgetShownText()) << "Escape still goes back to the marker";
}

// A value wider than its box, set from outside (a long module type in the inspector), reads
// from its start, whether the box can be edited or not.
TEST_F (PropertyTextBoxes, AValueWiderThanTheBoxShowsItsStart)
{
    const juce::String longValue ("Adaptive Feedback Suppressor with Notch Filters");
    for (auto kind : { TextBoxKind::string, TextBoxKind::multiline })
    {
        for (bool enabled : { true, false })
        {
            SCOPED_TRACE (juce::String (textBoxKindName (kind)) + (enabled ? " enabled" : " read-only"));
            auto box = makeTextBox (kind);
            TextBoxPanel panel (*box);
            // Has to follow the panel, whose constructor gives the box a width of 200; 90 is meant
            // to be too narrow for the long value.
            box->KsetBounds (10, 10, 90, 20);
            box->KsetEnabled (enabled);
            // A short value goes in first, so that the long one replaces existing text, as when
            // the selection changes in an inspector.
            setTextBoxValue (*box, "Short");
            setTextBoxValue (*box, longValue);

            auto& editor = box->KgetEditor();
            ASSERT_EQ (longValue, editor.getText());
            // Guards the test itself: if the value fitted, its start would be visible anyway and
            // the checks below would prove nothing.
            ASSERT_GT (editor.getFont().getStringWidthFloat (longValue), (float) editor.getWidth()) << "the value must not fit";
            // The first character stands inside the box, where the text starts.
            const auto first = editor.getTextBounds ({ 0, 1 }).getBounds();
            EXPECT_TRUE (editor.getLocalBounds().contains (first)) << first.toString();
            // Asks in the opposite direction: the point at the left edge of the first character
            // must map back to index 0, so the view is not scrolled along the text.
            EXPECT_EQ (0, editor.getTextIndexAt (first.getX(), first.getCentreY()));
        }
    }
}

// Checks the state right after construction, then that enabling, placing and showing the box act
// directly on its editor. Date and time boxes are not part of the list.
TEST_F (PropertyTextBoxes, ATextBoxStartsEditableAndColoursItsStateAndPlacesItsEditor)
{
    for (auto kind : { TextBoxKind::string, TextBoxKind::multiline, TextBoxKind::int32, TextBoxKind::int64 })
    {
        SCOPED_TRACE (textBoxKindName (kind));
        auto box = makeTextBox (kind);
        auto& editor = box->KgetEditor();
        EXPECT_EQ (&editor, box->KgetComponent());
        // A new box has the property ID -1 until KsetPropertyID is called.
        EXPECT_EQ (-1, box->KgetPropertyID());
        EXPECT_TRUE (editor.isEnabled());
        EXPECT_EQ (juce::Colour (0xffededed), editor.findColour (juce::TextEditor::backgroundColourId));
        EXPECT_FLOAT_EQ (gFontHeight12, editor.getFont().getHeight());
        EXPECT_EQ (kind == TextBoxKind::multiline, editor.isMultiLine());
        EXPECT_EQ (kind == TextBoxKind::multiline, editor.getReturnKeyStartsNewLine());
        EXPECT_TRUE (editor.getText().isEmpty());

        // Switched off and on again, so that the background has to follow the state both ways and
        // not just start with the right colour.
        box->KsetEnabled (false);
        EXPECT_FALSE (editor.isEnabled());
        EXPECT_EQ (juce::Colour (0xff9a9a9a), editor.findColour (juce::TextEditor::backgroundColourId));
        box->KsetEnabled (true);
        EXPECT_EQ (juce::Colour (0xffededed), editor.findColour (juce::TextEditor::backgroundColourId));

        box->KsetBounds (5, 6, 70, 20);
        EXPECT_EQ (juce::Rectangle<int> (5, 6, 70, 20), editor.getBounds());
        // KsetSize must keep the position and KsetPosition the size: (5, 6, 70, 20) becomes (5, 6,
        // 80, 22) and then (1, 2, 80, 22).
        box->KsetSize (80, 22);
        EXPECT_EQ (juce::Rectangle<int> (5, 6, 80, 22), editor.getBounds());
        box->KsetPosition (1, 2);
        EXPECT_EQ (juce::Rectangle<int> (1, 2, 80, 22), editor.getBounds());
        EXPECT_EQ (juce::Rectangle<int> (1, 2, 80, 22), box->KgetBounds());
        box->KsetVisible (true);
        // isVisible reads the component's own flag, so it can be checked although the editor has
        // no parent here.
        EXPECT_TRUE (editor.isVisible());
        box->KsetVisible (false);
        EXPECT_FALSE (editor.isVisible());
        EXPECT_FALSE (box->KisVisible());
    }
}
